#pragma once

// The screen's DPI as the program sees it. Qt's own high-DPI scaling is off, so one Qt pixel is
// one device pixel and the program scales its sizes itself with g_dpiScale.

// Logical DPI of the primary screen / 96, never below 1. Program-wide; 1.0 until the entry sets
// it (from ReadScreenDpiScale) before any window is made.
extern double g_dpiScale;

// Vertical logical DPI of the primary screen, rounded; 96 when there is no screen (no GUI
// application yet). Font point sizes turn into pixels with it.
int GetScreenDpiY();

// max(1, logical DPI of the primary screen / 96): the value the entry stores in g_dpiScale.
double ReadScreenDpiScale();

// Size of the primary screen in pixels (the whole screen, panels included); 0 without a screen.
int GetScreenWidth();
int GetScreenHeight();

// Height of the title bar a window manager put on the program's windows, as last seen; 0 before
// a framed window was seen and without a window manager. Forms note it as the window manager
// tells them; boxes that must fit their caption beside the bar's buttons read it.
int GetSeenTitleBarHeight();
void NoteSeenTitleBarHeight(int height);

// Makes GetScreenDpiY report `dpi` in place of the screen's (0: the screen's own), for sizes at
// other DPIs than the screen's.
void SetScreenDpiOverride(int dpi);
