/*
 * Steps a prepared statement into combo rows, then fills a combo box with a prompt item followed
 * by those rows. A refused read is shown either as the box's only item or in a message box.
 * FillComboRows touches the box only after ReadComboRows has finalised the statement and returned
 * no failure.
 */
#include "panels/combo_rows.h"

#include "data/live_database.h"
#include "platform/controls/combo_box.h"

CSqlFailure ReadComboRows(CSqlStatement& statement,
                          const std::function<CComboRow(const CSqlStatement&)>& readRow,
                          std::vector<CComboRow>& rows) {
    rows.clear();
    while (statement.Step() == SQL_STEP_ROW)
        rows.push_back(readRow(statement));
    const CSqlFailure failure = statement.GetFailure();
    statement.Finalize();
    // A missing database counts as success and keeps whatever rows were stepped.
    if (failure == CSqlFailure::NO_DATABASE)
        return CSqlFailure::NONE;
    // Rows stepped before a refusal are dropped, so a caller never gets half a list.
    if (failure != CSqlFailure::NONE)
        rows.clear();
    return failure;
}

CSqlFailure FillComboRows(CComboBox& box, const CComboRow& prompt, CSqlStatement& statement,
                          const std::function<CComboRow(const CSqlStatement&)>& readRow) {
    std::vector<CComboRow> rows;
    if (const CSqlFailure failure = ReadComboRows(statement, readRow, rows);
        failure != CSqlFailure::NONE)
        return failure;
    box.Clear();
    box.AddItem(prompt.text, prompt.data);
    for (const CComboRow& row : rows)
        box.AddItem(row.text, row.data);
    return CSqlFailure::NONE;
}

void ReportRefusedRead(CWinControl& panel, CComboBox& box, std::int32_t promptData,
                       CSqlFailure failure) {
    std::string text = DescribeDatabaseFailure(failure);
    if (text.empty())
        text = "读取数据失败，请稍后再试";
    if (box.GetCount() == 0) {
        box.AddItem(text, promptData);
        box.Select(0);
        return;
    }
    panel.MessageBox(text, "信息:", MB_OK | MB_ICONWARNING);
}
