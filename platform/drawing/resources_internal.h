#pragma once

// Platform-internal: built-in icons and pictures as Qt types.

#include <QIcon>
#include <QImage>

// Every size of the icon group; a null icon for an unknown id.
QIcon LoadResourceIcon(int id);

// The built-in picture RCDATA `id` as it decodes, opaque. Where the build stored its decoded pixels
// (the default background, shown at every start), they are read where they lie, without decoding
// or copying; else its bytes are decoded. Null for an unknown id.
QImage LoadResourcePicture(int id);
