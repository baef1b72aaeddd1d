#pragma once

#include "platform/controls/win_control.h"

#include <cstdint>
#include <string>

// Modal message box; owner may be null (the entry's error box). Buttons: "确定", "是", "否",
// "取消". "\n" in the text breaks the line. Returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(const CWinControl* owner, const std::string& text, const std::string& caption,
                   int type);
// Question box titled "询问:" with Yes and No; true only for Yes.
bool AskYesNo(const CWinControl* owner, const std::string& text);

// Colour dialog preset with colorref (0x00BBGGRR); true and the chosen colour when confirmed.
bool ChooseColorDialog(const CWinControl* owner, std::uint32_t& colorref);
