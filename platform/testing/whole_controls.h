#pragma once

// Whether a user sees every control of a window whole: the walk of its widget tree that on-screen
// tests run over each form, panel and message box a streamer meets.

#include <string>
#include <vector>

class CWinControl;

namespace ptest {

// The program's shown controls under `root` that a user cannot see whole, each with what hides
// it: cut by its parent, another ancestor or the screen, even after every view around it was
// scrolled to show it as a user scrolls (a scroll area's bars, or a scroll bar beside a page that
// the program moves); or covered by a sibling drawn over it (a scroll bar, a group box, another
// control). A see-through label over a picture is text on the picture, not a cover. `parked`
// names controls kept out of view on purpose, with everything inside them. The views stay
// scrolled. Empty when every control is whole.
std::vector<std::string> FindControlsNotWhole(const CWinControl& root,
                                              const std::vector<const CWinControl*>& parked = {});

// Every message box shown is walked the same way (its text, icon and buttons) just before its
// answer is given. What the boxes shown since the last call hid, each line naming the box; the
// record is emptied.
std::vector<std::string> TakeMessageBoxFaults();

} // namespace ptest
