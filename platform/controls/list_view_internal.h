#pragma once

// Platform-internal: a row picked as the user picks it in the table, through the list's own
// raise paths; the rows live in the list, so this works before the table exists too.

#include "platform/controls/list_view.h"

// Moves the selection and raises EVT_ITEM_SELECTED when it changed.
void SelectListRowAsUser(CListView& list, int row);
// Selects the row and raises EVT_ITEM_CLICKED.
void ClickListRowAsUser(CListView& list, int row);
// Selects the row and raises EVT_LBUTTON_DBLCLK (row -1: a double click on no row).
void DoubleClickListRowAsUser(CListView& list, int row);
