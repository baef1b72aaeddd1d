#include "platform/media/media_module.h"

#include "platform/core/debug_output.h"
#include "platform/core/message_loop.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/system/heap_policy.h"
#include "platform/system/shared_library.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct CModuleState {
    std::mutex lock;
    // Each module opened, by the file it came from: kept open for the rest of the run, as
    // engines and sounds of it may live until the end.
    std::map<std::string, CMediaModule*> opened;
    CMediaModule* module = nullptr;
    // UI thread only: whether an answer is on its way (a worker opening the module, or the
    // open module's answer posted), and who waits for it.
    bool answering = false;
    std::vector<std::function<void(const CMediaModuleResult&)>> waiting;
};

CModuleState& State() {
    static CModuleState state;
    return state;
}

CMediaModuleResult Open(const std::string& path) {
    CModuleState& state = State();
    {
        std::lock_guard guard(state.lock);
        if (const auto kept = state.opened.find(path); kept != state.opened.end())
            return {kept->second, {}};
    }
    CSharedLibrary library(path.c_str());
    CMediaModuleEntry entry = nullptr;
    CMediaModule* module =
        library.Bind(MEDIA_MODULE_ENTRY, entry) ? entry(MEDIA_MODULE_VERSION) : nullptr;
    if (module == nullptr) {
        CMediaModuleResult failed;
        failed.error =
            library.GetError().empty() ? path + ": entry refused this version" : library.GetError();
        library.Close();
        return failed;
    }
    module->SetLibraryMessages(IsDebugOutputOn());
    module->LendHeapTrim(&CHeapPolicy::ReturnFreePages);
    std::lock_guard guard(state.lock);
    state.opened.emplace(path, module);
    return {module, {}};
}

// Keeps the module opened and says why none was where debugging asks for it.
void NoteOutcome(const CMediaModuleResult& result) {
    if (result.module != nullptr) {
        CModuleState& state = State();
        std::lock_guard guard(state.lock);
        state.module = result.module;
    } else if (IsDebugOutputOn()) {
        std::fprintf(stderr, "plumvane: the media module cannot be opened: %s\n",
                     result.error.c_str());
    }
}

// Every request waiting is answered, in the order made; a request made by one of these answers
// starts afresh, after them.
void AnswerWaiting(const CMediaModuleResult& result) {
    NoteOutcome(result);
    CModuleState& state = State();
    state.answering = false;
    for (auto& answer : std::exchange(state.waiting, {}))
        answer(result);
}

} // namespace

void RequestMediaModule(std::function<void(const CMediaModuleResult&)> ready) {
    CModuleState& state = State();
    state.waiting.push_back(std::move(ready));
    // Answered with the requests before it.
    if (state.answering)
        return;
    state.answering = true;
    const std::string path = GetMediaModulePath();
    CMediaModuleResult open;
    {
        std::lock_guard guard(state.lock);
        if (const auto kept = state.opened.find(path); kept != state.opened.end())
            open.module = kept->second;
    }
    // Never inside the call, even where the module is open: a caller finishes what it was doing
    // before it hears, however the request goes.
    if (open.module != nullptr) {
        PostToUiThread([open] { AnswerWaiting(open); });
        return;
    }
    std::thread([path] {
        CMediaModuleResult result = Open(path);
        PostToUiThread([result = std::move(result)] { AnswerWaiting(result); });
    }).detach();
}

CMediaModuleResult LoadMediaModule() {
    CMediaModuleResult result = Open(GetMediaModulePath());
    NoteOutcome(result);
    return result;
}

CMediaModule* FindLoadedMediaModule() {
    CModuleState& state = State();
    std::lock_guard guard(state.lock);
    return state.module;
}

// Beside the program, where the install puts it and the build too.
std::string GetMediaModulePath() {
    if (const auto& named = GetPlatformHooks().mediaModuleFile)
        return named();
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(MEDIA_MODULE_FILE)
                 : (program.parent_path() / MEDIA_MODULE_FILE).string();
}
