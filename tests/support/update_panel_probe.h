#pragma once

#include "update/update_panel.h"

// What only tests read of the update panel: its controls, reached by reference.
class CUpdatePanelProbe {
public:
    explicit CUpdatePanelProbe(CUpdatePanel& panel) : m_panel(panel) {}

    CLabel& GetNameLabel() const { return m_panel.m_nameLabel; }
    CLabel& GetCurrentVersionLabel() const { return m_panel.m_currentVersionLabel; }
    CLabel& GetLatestVersionLabel() const { return m_panel.m_latestVersionLabel; }
    CLabel& GetDateLabel() const { return m_panel.m_dateLabel; }
    CLabel& GetSizeLabel() const { return m_panel.m_sizeLabel; }
    CEditBox& GetNotesBox() const { return m_panel.m_notesBox; }
    CProgressBar& GetProgressBar() const { return m_panel.m_progressBar; }
    CLabel& GetProgressLabel() const { return m_panel.m_progressLabel; }
    CPushButton& GetLaterButton() const { return m_panel.m_laterButton; }
    CPushButton& GetDownloadButton() const { return m_panel.m_downloadButton; }
    CWorkerThread& GetWorker() const { return m_panel.m_worker; }

private:
    CUpdatePanel& m_panel;
};
