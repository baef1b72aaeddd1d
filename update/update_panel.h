#pragma once

#include "platform/controls/button_base.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/progress_bar.h"
#include "platform/core/event_target.h"
#include "platform/core/worker_thread.h"
#include "platform/system/http_client.h"

#include <cstdint>
#include <mutex>
#include <string>

// Raised with the panel's height once its controls are laid out.
inline constexpr CEventKey<int> EVT_UPDATE_LAYOUT{EVT_PROGRAM_BASE + 601};
// Raised when "下次再说" is pressed.
inline constexpr CEventKey<> EVT_UPDATE_CLOSE{EVT_PROGRAM_BASE + 602};
// Raised once the installer has started; the program is to end now.
inline constexpr CEventKey<> EVT_UPDATE_INSTALLING{EVT_PROGRAM_BASE + 603};

inline constexpr const char* TEXT_UPDATE_LATER = "下次再说";
inline constexpr const char* TEXT_UPDATE_DOWNLOAD = "立即下载";
inline constexpr const char* TEXT_UPDATE_INSTALL = "立即安装";
inline constexpr const char* TEXT_UPDATE_LATER_TIP = "太忙啦，下一次再说";
inline constexpr const char* TEXT_UPDATE_DOWNLOADED = "恭喜您！更新下载成功";
inline constexpr const char* TEXT_UPDATE_DOWNLOAD_FAILED = "对不起，下载错误,稍候再试";
inline constexpr const char* TEXT_UPDATE_VERIFYING = "验证指纹中";
inline constexpr const char* TEXT_UPDATE_BAD_FINGERPRINT = "文件指纹不正确，请重新下载";
inline constexpr const char* TEXT_UPDATE_INSTALL_QUESTION =
    "在安装更新前需要关闭Plumvane,是否安装更新?";
inline constexpr const char* TEXT_UPDATE_QUESTION_CAPTION = "询问:";

// The offer of a newer version: what it is, a download with progress on a worker thread, then a
// fingerprint check and the installer's start.
class CUpdatePanel : public CPanelBase {
public:
    static constexpr int TAG_LATER = 1;
    static constexpr int TAG_DOWNLOAD = 2;
    static constexpr int TAG_PROGRESS = 1;
    static constexpr const char* NAME_INSTALLER_FILE = "PlumvaneSetup.run";

    CUpdatePanel();
    // Ends a running download and waits for the worker before anything it uses goes away.
    ~CUpdatePanel() override;
    CUpdatePanel(const CUpdatePanel&) = delete;
    CUpdatePanel& operator=(const CUpdatePanel&) = delete;

    void ShowUpdateInfo(const std::string& verns, const std::string& day, std::int64_t size,
                        const std::string& md5, const std::string& body, const std::string& url);

    int OnCreate(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);
    int DownloadWorker(CObjectBase& sender, int tag);
    int OnProgress(CObjectBase& sender, int tag, std::int64_t total, std::int64_t downloaded,
                   std::int64_t uploadTotal, std::int64_t uploaded);

    // Private folder of the downloaded installer: $XDG_CACHE_HOME (or ~/.cache)/Plumvane/update/.
    static std::string GetInstallerFolder();

    std::string GetInstallerPath() const;
    std::string GetDownloadAddress() const;
    CHttpClient& GetClient() { return m_client; }

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CUpdatePanelProbe;

private:
    void BindEvents(int buttonTag, int laterTag, int progressTag);
    void Install();

    CLabel m_nameLabel;
    CLabel m_currentVersionLabel;
    CLabel m_latestVersionLabel;
    CLabel m_dateLabel;
    CLabel m_sizeLabel;
    CEditBox m_notesBox;
    CProgressBar m_progressBar;
    CLabel m_progressLabel;
    CPushButton m_laterButton;
    CPushButton m_downloadButton;
    // Read by the worker, written by the UI thread.
    mutable std::mutex m_lock;
    std::string m_installerPath;
    std::string m_downloadAddress;
    std::string m_fingerprint;
    // The installer's size from the update document: the download never takes more.
    std::int64_t m_installerSize = 0;
    std::string m_publicKey;
    CWorkerThread m_worker;
    CHttpClient m_client;
    CEventTarget m_target;
};
