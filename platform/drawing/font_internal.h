#pragma once

#include "platform/drawing/font.h"

#include <QFont>

// For platform code that draws or sets fonts on widgets (controls, canvas text sprites). The
// substitution of "宋体" is installed on first use.
QFont ToQFont(const CGdiFont& font);
QFont ToQFont(const std::string& fontText);

// The installed family a face is drawn with ("宋体" is drawn with the Song-style CJK face), and
// back: a family chosen in a dialog that is the stand-in of "宋体" gives "宋体" again, so stored
// font texts keep the face the program writes.
QString ToInstalledFamily(const std::string& face);
std::string FromInstalledFamily(const QString& family);
