// The checker of a picked file: a process of its own, so that a file that never answers (on a
// stalled network share, a read the kernel cannot interrupt) holds this process and nothing of
// the program, which ends it once its time is up.
//
// Reads from its standard input, to its end: "video" or "sound", "debug" or "quiet" (FFmpeg's
// own messages), the media module's file and the picked file's path, one a line (the path is
// the rest). Writes to its standard output: the fault's number, the frame's width and height,
// and the detail (the rest), one a line.

#include "platform/media/module_api/media_module_api.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

void Tell(const CMediaCheck& check) {
    std::cout << static_cast<int>(check.fault) << '\n'
              << check.frameWidth << '\n'
              << check.frameHeight << '\n'
              << check.detail << std::flush;
}

} // namespace

int main() {
    const std::string request{std::istreambuf_iterator<char>(std::cin),
                              std::istreambuf_iterator<char>()};
    std::istringstream lines(request);
    std::string kind, messages, modulePath;
    std::getline(lines, kind);
    std::getline(lines, messages);
    std::getline(lines, modulePath);
    const std::string path{std::istreambuf_iterator<char>(lines), std::istreambuf_iterator<char>()};
    if (kind != "video" && kind != "sound")
        return 2;
    CMediaCheck check;
    void* library = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        library != nullptr
            ? reinterpret_cast<CMediaModuleEntry>(::dlsym(library, MEDIA_MODULE_ENTRY))
            : nullptr;
    CMediaModule* module = entry != nullptr ? entry(MEDIA_MODULE_VERSION) : nullptr;
    if (module == nullptr) {
        const char* error = ::dlerror();
        check.fault = CMediaFault::NO_MODULE;
        check.detail = error != nullptr ? error : modulePath + ": entry refused this version";
        Tell(check);
        return 0;
    }
    module->SetLibraryMessages(messages == "debug");
    Tell(kind == "video" ? module->CheckVideo(path) : module->CheckSound(path));
    // The module's threads and libraries are left as they are: the process ends here.
    std::_Exit(0);
}
