#pragma once

#include <string>

// The folders the program works in. Every folder text ends with "/" when it is not empty.

// Folder of the program (config.ini, src/); empty when it cannot be determined.
std::string GetProgramFolder();
// GetProgramFolder() + "src/" (database folder, GIF picker start folder).
std::string GetProgramSrcFolder();
// The user's application-data folder; empty when it cannot be determined.
std::string GetAppDataFolder();
// GetAppDataFolder() + name + "/".
std::string GetAppDataSubfolder(const std::string& name);
// GetAppDataSubfolder(name) + fileName, after creating the folder with its missing parents when
// it did not exist. A folder that cannot be created is not reported: the later file operation
// fails instead, and the returned path is the same either way.
std::string EnsureAppDataFilePath(const std::string& name, const std::string& fileName);
