#pragma once

#include "platform/font.h"

#include <QFont>

// For platform code that draws or sets fonts on widgets (controls, canvas text sprites). The
// substitution of "宋体" is installed on first use.
QFont ToQFont(const CGdiFont& font);
QFont ToQFont(const std::string& fontText);
