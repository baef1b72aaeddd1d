#pragma once

#include "platform/core/object_base.h"
#include "platform/hooks/platform_hooks.h"

#include <string>

class CWinControl;

// Description of a common dialog: open file (kind 0) or font (kind 2). Show runs it modally
// owned by the owner's window and fills the result fields when confirmed.
class CFileDialogBase : public CObjectBase {
public:
    static constexpr int KIND_OPEN_FILE = 0;
    static constexpr int KIND_FONT = 2;

    using CFontPart = CFontChoice;

    int kind = KIND_OPEN_FILE;
    std::string title; // empty: the system's title
    std::string path;  // the chosen file
    // "desc|pattern;pattern|desc|..." (a trailing "|" is allowed).
    std::string filter;
    std::string initialFolder; // empty: none
    // Only the folder must exist: a typed name of a missing file is returned as typed.
    bool pathMustExist = false;
    CFontPart font;

    // True when confirmed.
    bool Show(const CWinControl* owner);
    void Reset() { *this = CFileDialogBase(); }
};
