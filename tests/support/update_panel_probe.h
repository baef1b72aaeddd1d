#pragma once

#include "update/update_panel.h"

#include <string>

// What only tests reach of the update panel: its controls by reference, the key it opens the
// download address with, and the fingerprint of what it downloaded.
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
    // The key that opens the download address in place of the program's own.
    void SetPublicKey(const std::string& pem) const { m_panel.m_publicKey = pem; }
    const std::string& GetFingerprint() const { return m_panel.m_fingerprint; }

private:
    CUpdatePanel& m_panel;
};
