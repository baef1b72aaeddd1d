#include "app/assistant_app.h"

#include "app/instance_lock.h"
#include "config/constants.h"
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
    }
    return 1;
}
