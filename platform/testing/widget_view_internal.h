#pragma once

// What the test seams know of how a widget shows on the screen, shared by the walkers.

#include <QRect>
#include <string>

class QScrollArea;
class QWidget;

namespace ptest {

// The part of the widget a user can see: its rectangle cut by every ancestor and by the screen,
// in the widget's own coordinates. Empty for a widget that is not shown.
QRect VisiblePartOf(QWidget* w);
// Class, the control's text and its place in its parent, for a failure message.
std::string DescribeWidget(QWidget* w);
// Scrolls `area` by the least that brings `rect` (in its page's coordinates) into view.
void ScrollToShow(QScrollArea& area, const QRect& rect);

} // namespace ptest

namespace ptest {

// Walks a message box on the screen as FindControlsNotWhole walks a form, and keeps what it found
// for TakeMessageBoxFaults.
void WalkShownMessageBox(QWidget* box);

} // namespace ptest
