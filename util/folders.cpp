#include "util/folders.h"

#include "platform/system/files.h"

// Builds paths by appending to the platform's executable and user-config folders, so an empty base
// leaves a relative path such as "src/"; EnsureAppDataFilePath creates the subfolder only when
// FileExists reports it missing.
std::string GetProgramFolder() {
    return GetExecutableFolder();
}

std::string GetProgramSrcFolder() {
    return GetProgramFolder() + "src/";
}

std::string GetAppDataFolder() {
    return GetUserConfigFolder();
}

std::string GetAppDataSubfolder(const std::string& name) {
    return GetAppDataFolder() + name + "/";
}

std::string EnsureAppDataFilePath(const std::string& name, const std::string& fileName) {
    const std::string folder = GetAppDataSubfolder(name);
    if (!FileExists(folder))
        CreateDirectoryTree(folder);
    return folder + fileName;
}
