/*
 * Shows an update offer and carries it through download and install. ShowUpdateInfo fills the
 * labels and notes and decrypts the download address with the bundled public key. It stores
 * address, installer path, fingerprint and size under m_lock, because the download worker reads
 * them from its own thread. OnCreate stacks the controls and raises EVT_UPDATE_LAYOUT with the
 * panel's height. A first press of the download button starts DownloadWorker, which streams the
 * file through m_client and on success relabels the button; the next press runs Install, which
 * checks the MD5, asks, and launches the installer.
 */
#include "update/update_panel.h"

#include "config/constants.h"
#include "platform/system/files.h"
#include "platform/system/shell.h"
#include "update/update_debug.h"
#include "update/update_key.h"
#include "update/update_texts.h"
#include "util/base64.h"
#include "util/crypto_library.h"
#include "util/md5.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Makes the folder and its missing parents; the last one is made private to the user.
void MakePrivateFolder(const std::string& folder) {
    // Searching from index 1 skips the root slash. For "/h/u/.cache/Plumvane/update/" it makes
    // "/h", "/h/u" and so on up to the folder itself, cut at its trailing slash. A failing mkdir,
    // such as for a folder that exists, is ignored.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos;
         at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    ::chmod(folder.c_str(), 0700);
}

} // namespace

CUpdatePanel::CUpdatePanel() : m_publicKey(g_updatePublicKey), m_target(this) {
    m_laterButton.SetText(TEXT_UPDATE_LATER);
    m_downloadButton.SetText(TEXT_UPDATE_DOWNLOAD);
    m_notesBox.SetMultiLine(true);
    m_notesBox.SetReadOnly(true);
    m_notesBox.SetDisabled(true);
    m_progressLabel.SetAlignment(CLabel::ALIGN_CENTER);
    Bind(EVT_CREATED, m_target, &CUpdatePanel::OnCreate);
    m_worker.Bind(EVT_THREAD_BODY, m_target, &CUpdatePanel::DownloadWorker);
    // Bound with tag 0 until OnCreate rebinds with the panel's tags; OnProgress drops any event
    // whose tag is not positive.
    BindEvents(0, 0, 0);
}

CUpdatePanel::~CUpdatePanel() {
    // Cancel, then join (serving the worker's calls to the UI thread), and only then detach:
    // detaching waits for the worker's body, which may itself wait for the UI thread.
    m_client.Cancel();
    m_worker.Join();
    m_target.Detach();
}

void CUpdatePanel::BindEvents(int buttonTag, int laterTag, int progressTag) {
    m_laterButton.Bind(EVT_CLICKED, m_target, &CUpdatePanel::OnButton, laterTag);
    m_downloadButton.Bind(EVT_CLICKED, m_target, &CUpdatePanel::OnButton, buttonTag);
    m_client.Bind(EVT_HTTP_PROGRESS, m_target, &CUpdatePanel::OnProgress, progressTag);
}

std::string CUpdatePanel::GetInstallerFolder() {
    std::string base;
    // XDG_CACHE_HOME counts only as an absolute path, otherwise HOME plus "/.cache". With neither,
    // the result is empty, which leaves the installer path empty and stops the worker from
    // downloading.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/')
        base = cache;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::string(home) + "/.cache";
    else
        return {};
    // The trailing slash lets ShowUpdateInfo append the file name directly and makes
    // MakePrivateFolder create the last folder too.
    return base + "/Plumvane/update/";
}

std::string CUpdatePanel::GetInstallerPath() const {
    // Copied under the lock because ShowUpdateInfo writes it on the UI thread while the worker
    // reads it.
    std::lock_guard guard(m_lock);
    return m_installerPath;
}

std::string CUpdatePanel::GetDownloadAddress() const {
    std::lock_guard guard(m_lock);
    return m_downloadAddress;
}

void CUpdatePanel::ShowUpdateInfo(const std::string& verns, const std::string& day,
                                  std::int64_t size, const std::string& md5,
                                  const std::string& body, const std::string& url) {
    m_nameLabel.SetText(FillTemplate(g_updateNameFormat, DecodeBase64Text(g_productName)));
    m_currentVersionLabel.SetText(FillTemplate(g_updateVersionFormat, g_versionText));
    m_latestVersionLabel.SetText(FillTemplate(g_updateLatestFormat, DecodeVersionText(verns)));
    m_dateLabel.SetText(FillTemplate(g_updateDateFormat, FormatReleaseDate(day)));
    m_sizeLabel.SetText(FillTemplate(g_updateSizeFormat, FormatMegabytes(size)));

    std::string installerPath;
    const std::string folder = GetInstallerFolder();
    if (!folder.empty()) {
        MakePrivateFolder(folder);
        installerPath = folder + NAME_INSTALLER_FILE;
    }
    m_notesBox.SetText(FormatReleaseNotes(FillTemplate(g_updateNotesFormat, ""), body));
    // An empty result marks a url that did not decrypt; the empty address is still stored, and the
    // worker then refuses to download.
    const std::string address = DecryptDownloadAddress(m_publicKey, url);
    if (address.empty()) {
        const std::string& crypto = GetCryptoLibraryError();
        PrintUpdateFailure("update offer", crypto.empty()
                                               ? "the download address does not decrypt to an "
                                                 "HTTPS address with the publisher's key"
                                               : crypto);
    }

    // All four fields are written in one locked section; Install and the worker read them through
    // the same lock.
    std::lock_guard guard(m_lock);
    m_installerPath = installerPath;
    m_downloadAddress = address;
    m_fingerprint = md5;
    m_installerSize = size;
}

int CUpdatePanel::OnCreate(CObjectBase&, int) {
    InitAutoLayout(15);
    const int w = GetWidth();
    const int l = g_layoutLineHeight;
    const int c = g_layoutCharWidth;

    CreateControlAt(*this, m_nameLabel, 5, 10, w - 20, l, "", true);
    CWinControl* above = &m_nameLabel;
    for (CLabel* label :
         {&m_currentVersionLabel, &m_latestVersionLabel, &m_dateLabel, &m_sizeLabel}) {
        // Each label sits 10 below the bottom of the one above. With a line height of 20: name at
        // 10, then 40, 70, 100 and 130, notes at 160 with height 100, bar at 270, progress text at
        // 300, buttons at 330, panel height 360.
        CreateControlAt(*this, *label, 5, above->GetTop() + above->GetHeight() + 10, w - 20, l, "",
                        true);
        above = label;
    }
    CreateControlAt(*this, m_notesBox, 5, m_sizeLabel.GetTop() + m_sizeLabel.GetHeight() + 10,
                    w - 20, 5 * l, "", true);
    CreateControlAt(*this, m_progressBar, 5, m_notesBox.GetTop() + m_notesBox.GetHeight() + 10,
                    w - 30, l, "", true);
    CreateControlAt(*this, m_progressLabel, 5,
                    m_progressBar.GetTop() + m_progressBar.GetHeight() + 10, w - 30, l, "", true);

    // Both buttons take the later button's width: UTF-16 units of its text plus one, times the
    // character width, e.g. 4 units at 12 give 60.
    const int b = static_cast<int>(CountUtf16Units(m_laterButton.GetText()) + 1) * c;
    // Centers two buttons of width b with a 5 gap; w = 320 and b = 60 give x = 92.
    int x = (w - 15 - 2 * b) / 2;
    if (x == 0)
        x = 5;
    const int y = m_progressLabel.GetTop() + m_progressLabel.GetHeight() + 10;
    CreateControlAt(*this, m_laterButton, x, y, b, l, TEXT_UPDATE_LATER_TIP, true);
    CreateControlAt(*this, m_downloadButton, x + b + 5, y, b, l, "", true);

    BindEvents(TAG_DOWNLOAD, TAG_LATER, TAG_PROGRESS);

    const int height = m_laterButton.GetTop() + m_laterButton.GetHeight() + 10;
    SetHeight(height);
    // The owning form fits its height to this value.
    Raise(EVT_UPDATE_LAYOUT, height);
    return 0;
}

int CUpdatePanel::OnButton(CObjectBase&, int tag) {
    if (tag == TAG_LATER) {
        Raise(EVT_UPDATE_CLOSE);
        return 0;
    }
    if (tag != TAG_DOWNLOAD)
        return 0;
    // Both buttons are disabled first, so neither Later nor another press acts while the download
    // or install runs.
    m_laterButton.SetDisabled(true);
    m_downloadButton.SetDisabled(true);
    // The button's text holds the state. It reads TEXT_UPDATE_DOWNLOAD until a download succeeds,
    // so a failed download can be retried, and afterwards a press installs.
    if (m_downloadButton.GetText() == TEXT_UPDATE_DOWNLOAD) {
        // The worker gives the buttons back when it ends.
        m_worker.Start();
        return 0;
    }
    Install();
    return 0;
}

void CUpdatePanel::Install() {
    m_progressLabel.SetText(TEXT_UPDATE_VERIFYING);
    const std::string path = GetInstallerPath();
    std::string fingerprint;
    {
        std::lock_guard guard(m_lock);
        fingerprint = m_fingerprint;
    }
    bool started = false;
    // An offer without a fingerprint ("md5": null) proves nothing, whatever the file hashes to.
    const std::string computed = fingerprint.empty() ? std::string() : ComputeFileMd5Hex(path);
    if (fingerprint.empty() || computed != fingerprint) {
        m_progressLabel.SetText(TEXT_UPDATE_BAD_FINGERPRINT);
        const std::string& crypto = GetCryptoLibraryError();
        // The reason is chosen in order: no fingerprint, then the crypto library's error, then an
        // unreadable file, then the two differing hashes.
        PrintUpdateFailure("update install", fingerprint.empty() ? "the offer gave no fingerprint"
                                             : !crypto.empty()   ? crypto
                                             : !IsReadableFile(path)
                                                 ? "cannot read " + path
                                                 : "the installer's MD5 " + computed +
                                                       " is not the offer's " + fingerprint);
    } else if (MessageBox(TEXT_UPDATE_INSTALL_QUESTION, TEXT_UPDATE_QUESTION_CAPTION,
                          MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // Executable only now that its fingerprint is checked, and only for this user.
        started = ::chmod(path.c_str(), 0700) == 0 && RunProgram(path);
    }
    if (started) {
        // The owner ends the program; the buttons stay disabled meanwhile.
        Raise(EVT_UPDATE_INSTALLING);
        return;
    }
    // A bad fingerprint, a "no" answer, or a failing chmod or launch gives both buttons back, and
    // the install text stays so the user can try again.
    m_laterButton.SetDisabled(false);
    m_downloadButton.SetDisabled(false);
}

int CUpdatePanel::DownloadWorker(CObjectBase&, int) {
    // The body does its work only on the worker's own thread.
    if (!m_worker.IsCurrentThread())
        return 0;
    // Each download starts the bar afresh at 0 of 100.
    m_progressBar.SetPosition(0);
    m_progressBar.SetRange(0, 100);

    const std::string address = GetDownloadAddress();
    const std::string path = GetInstallerPath();
    std::int64_t size = 0;
    {
        std::lock_guard guard(m_lock);
        size = m_installerSize;
    }
    CHttpResponse response;
    // Without a size there is no bound, and a server could fill the disk: no download.
    if (address.empty())
        response.reason = "no download address";
    else if (path.empty())
        response.reason = "no folder for the installer";
    else if (size <= 0)
        response.reason = "the offer gave no size";
    else
        response = m_client.DownloadToFile(address, path, size);

    // Each change runs on the UI thread while this thread waits; when the program is ending
    // the changes are dropped instead.
    m_downloadButton.SetDisabled(false);
    if (response.outcome == CHttpOutcome::OK) {
        // Relabeling the button is what makes the next press run Install instead of another
        // download.
        m_downloadButton.SetText(TEXT_UPDATE_INSTALL);
        m_progressLabel.SetText(TEXT_UPDATE_DOWNLOADED);
    } else {
        m_progressLabel.SetText(TEXT_UPDATE_DOWNLOAD_FAILED);
        PrintUpdateFailure("update download", response.reason);
    }
    m_laterButton.SetDisabled(false);
    return 0;
}

int CUpdatePanel::OnProgress(CObjectBase&, int tag, std::int64_t total, std::int64_t downloaded,
                             std::int64_t, std::int64_t) {
    // Drops events with a non-positive tag, an unknown total, nothing downloaded yet, or more
    // downloaded than the total.
    if (tag <= 0 || total <= 0 || downloaded <= 0 || downloaded > total)
        return 0;
    const double percent = static_cast<double>(downloaded) / static_cast<double>(total) * 100.0;
    // Rounds down, except within 0.000001 of the next whole number. For example, 42.7 shows 42,
    // but 99.9999995 shows 100 because 99 + 1 - 99.9999995 is below the threshold.
    double whole = std::floor(percent);
    if (whole + 1.0 - percent < 0.000001)
        whole += 1.0;
    m_progressBar.SetPosition(static_cast<int>(whole));
    m_progressLabel.SetText("文件大小:" + FormatMegabytes(total) +
                            "/已下载:" + FormatMegabytes(downloaded) + "MB");
    return 0;
}
