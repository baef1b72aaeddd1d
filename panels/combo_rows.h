#pragma once

#include "util/sql_statement.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CComboBox;
class CWinControl;

// The lists of the mode panels (courses, products, questions, rounds) read from live.db into a
// combo box behind a prompt item.

struct CComboRow {
    std::string text;
    std::int32_t data = 0;
};

// Steps every row of the statement through readRow and finalises it. The failure that stopped
// the read when the database refused it (another program holds its lock, the file is damaged);
// NONE at the end of the rows, also without any database, whose lists are empty because the
// start named the file already.
CSqlFailure ReadComboRows(CSqlStatement& statement,
                          const std::function<CComboRow(const CSqlStatement&)>& readRow,
                          std::vector<CComboRow>& rows);

// Replaces the box's items by the prompt and the rows read from the statement. A refused read
// leaves the box as it was, so the rows listed before stay, and gives why.
CSqlFailure FillComboRows(CComboBox& box, const CComboRow& prompt, CSqlStatement& statement,
                          const std::function<CComboRow(const CSqlStatement&)>& readRow);

// Names a refused read of a panel's list: in a box owned by the panel when the list showed rows
// already (the streamer asked for it again), in place of the prompt while the box is still empty
// (every panel reads its list when the controller opens, and a box for each would be a row of
// boxes over the controller).
void ReportRefusedRead(CWinControl& panel, CComboBox& box, std::int32_t promptData,
                       CSqlFailure failure);
