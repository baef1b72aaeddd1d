#pragma once

// Platform-internal: built-in icons as Qt icons.

#include <QIcon>

// Every size of the icon group; a null icon for an unknown id.
QIcon LoadResourceIcon(int id);
