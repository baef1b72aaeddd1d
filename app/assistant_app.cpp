#include "app/assistant_app.h"

#include "app/instance_lock.h"
#include "config/constants.h"
#include "data/live_database.h"
#include "platform/controls/common_dialogs.h"
#include "util/base64.h"
#include "util/folders.h"

int CAssistantApp::Start() {
    // Nothing checks that config.ini exists: every key has its default, and the first write
    // creates the file.
    SetConfigPath(GetProgramFolder() + g_configFileName);

    const std::string lockPath = EnsureAppDataFilePath(DecodeBase64Text(g_productName), "sys.kq");
    if (!AcquireInstanceLock(lockPath)) {
        // Another instance runs for this user: end silently, without a window.
        return 1;
    }

    if (m_liveRoom.Open() != 0) {
        g_mainWindow = m_liveRoom.GetHandle();
        // Named once the room is up: the room works without its stored content, and a streamer
        // who is told why the lists are empty can mend the file.
        const std::string failure = DescribeLiveDatabaseStartFailure();
        if (!failure.empty())
            ShowMessageBox(&m_liveRoom, failure, "提示:", MB_OK | MB_ICONWARNING);
    }
    return 1;
}
