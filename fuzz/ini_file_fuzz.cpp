// The input is a config.ini as a user or another program may have left it.
#include "platform/system/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

std::string g_folder;
std::string g_path;

void RemoveFolder() {
    std::remove(g_path.c_str());
    ::rmdir(g_folder.c_str());
}

bool WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/plumvane-ini-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        std::abort();
    g_folder = folder;
    g_path = g_folder + "/config.ini";
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!WriteWholeFile(g_path, data, size))
        std::abort();
    for (const std::string_view key : {"bg_image", "model", "update_day", "", " "}) {
        ReadProfileString(g_path, "sys", key, "-");
        ReadProfileString(g_path, "SYS ", key, "-");
        ReadProfileString(g_path, "", key, "-");
    }
    // Whatever the file held, a value written is the value read next, and the other keys keep
    // what they read before.
    const std::string before = ReadProfileString(g_path, "sys", "model", "-");
    for (const std::string_view value : {"", " a ", "\"q\"", "宋体,12"}) {
        if (!WriteProfileString(g_path, "sys", "bg_image", value))
            continue;
        if (ReadProfileString(g_path, "sys", "bg_image", "-") != value ||
            ReadProfileString(g_path, "sys", "model", "-") != before)
            std::abort();
    }
    return 0;
}
