#include "platform/media/media_module.h"

#include "platform/forms/windowed_app.h"
#include "platform/system/shared_library.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

struct CModuleState {
    std::mutex lock;
    CMediaModule* module = nullptr;
    std::vector<std::string> locations; // a test's own; empty for the usual places
};

CModuleState& State() {
    static CModuleState state;
    return state;
}

std::vector<std::string> UsualLocations() {
    std::vector<std::string> places;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        places.push_back((program.parent_path() / MEDIA_MODULE_FILE).string());
    places.emplace_back(PLUMVANE_MEDIA_MODULE_BUILD_PATH);
    return places;
}

CMediaModule* OpenModule(const std::string& path) {
    // Kept open for the rest of the run: engines and sounds of it may live until the end.
    CSharedLibrary library(path.c_str());
    CMediaModuleEntry entry = nullptr;
    CMediaModule* module =
        library.Bind(MEDIA_MODULE_ENTRY, entry) ? entry(MEDIA_MODULE_VERSION) : nullptr;
    if (module == nullptr) {
        library.Close();
        return nullptr;
    }
    module->SetLibraryMessages(IsDebugOutputOn(std::getenv("PLUMVANE_DEBUG")));
    return module;
}

} // namespace

CMediaModule* LoadMediaModule() {
    CModuleState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.locations.empty()) {
        for (const std::string& place : state.locations)
            if (CMediaModule* module = OpenModule(place))
                return module;
        return nullptr;
    }
    if (state.module == nullptr)
        for (const std::string& place : UsualLocations())
            if ((state.module = OpenModule(place)) != nullptr)
                break;
    return state.module;
}

CMediaModule* FindLoadedMediaModule() {
    CModuleState& state = State();
    std::lock_guard guard(state.lock);
    return state.module;
}

void SetMediaModuleLocations(std::vector<std::string> locations) {
    CModuleState& state = State();
    std::lock_guard guard(state.lock);
    state.locations = std::move(locations);
}
