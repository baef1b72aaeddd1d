#include "platform/media/media_module.h"

#include "platform/core/debug_output.h"
#include "platform/core/message_loop.h"
#include "platform/system/shared_library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct CModuleState {
    std::mutex lock;
    CMediaModule* module = nullptr;
    std::vector<std::string> locations; // a test's own; empty for the usual places
    std::string error;
    // UI thread only: whether a worker is opening the module, from which places, and who waits
    // for it (with the places each asked of).
    bool opening = false;
    std::vector<std::string> openingPlaces;
    std::vector<std::pair<std::vector<std::string>, std::function<void(CMediaModule*)>>> waiting;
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

CMediaModule* OpenModule(const std::string& path, std::string& error) {
    // Kept open for the rest of the run: engines and sounds of it may live until the end.
    CSharedLibrary library(path.c_str());
    CMediaModuleEntry entry = nullptr;
    CMediaModule* module =
        library.Bind(MEDIA_MODULE_ENTRY, entry) ? entry(MEDIA_MODULE_VERSION) : nullptr;
    if (module == nullptr) {
        error =
            library.GetError().empty() ? path + ": entry refused this version" : library.GetError();
        library.Close();
        return nullptr;
    }
    module->SetLibraryMessages(IsDebugOutputOn());
    return module;
}

// The first of the places that opens; otherwise null, with every place's reason.
CMediaModule* OpenFirst(const std::vector<std::string>& places, std::string& error) {
    error.clear();
    for (const std::string& place : places) {
        std::string reason;
        if (CMediaModule* module = OpenModule(place, reason)) {
            error.clear();
            return module;
        }
        error += (error.empty() ? "" : "; ") + reason;
    }
    return nullptr;
}

// Keeps the outcome of an attempt and says why it failed where debugging asks for it.
void NoteOutcome(CModuleState& state, CMediaModule* module, bool keep, const std::string& error) {
    {
        std::lock_guard guard(state.lock);
        if (keep && module != nullptr)
            state.module = module;
        state.error = module != nullptr ? std::string() : error;
    }
    if (module == nullptr && IsDebugOutputOn())
        std::fprintf(stderr, "plumvane: the media module cannot be opened: %s\n", error.c_str());
}

} // namespace

void RequestMediaModule(std::function<void(CMediaModule*)> ready) {
    CModuleState& state = State();
    std::vector<std::string> places;
    bool keep = false;
    CMediaModule* open = nullptr;
    {
        std::lock_guard guard(state.lock);
        keep = state.locations.empty();
        if (keep)
            open = state.module;
        else
            places = state.locations;
    }
    // Answered outside the lock: `ready` may ask for the module again.
    if (open != nullptr) {
        ready(open);
        return;
    }
    if (keep)
        places = UsualLocations();
    state.waiting.emplace_back(places, std::move(ready));
    if (state.opening)
        return;
    state.opening = true;
    state.openingPlaces = places;
    std::thread([places = std::move(places), keep] {
        std::string error;
        CMediaModule* module = OpenFirst(places, error);
        PostToUiThread([module, keep, error] {
            CModuleState& opened = State();
            NoteOutcome(opened, module, keep, error);
            opened.opening = false;
            // A request made by one of these answers starts afresh; one that asked of other
            // places (a test changed them meanwhile) asks again.
            auto waiting = std::exchange(opened.waiting, {});
            const std::vector<std::string> tried = std::exchange(opened.openingPlaces, {});
            for (auto& [asked, answer] : waiting)
                if (asked == tried)
                    answer(module);
                else
                    RequestMediaModule(std::move(answer));
        });
    }).detach();
}

CMediaModule* LoadMediaModule() {
    CModuleState& state = State();
    std::vector<std::string> places;
    bool keep = false;
    {
        std::lock_guard guard(state.lock);
        if (state.locations.empty() && state.module != nullptr)
            return state.module;
        keep = state.locations.empty();
        places = keep ? UsualLocations() : state.locations;
    }
    std::string error;
    CMediaModule* module = OpenFirst(places, error);
    NoteOutcome(state, module, keep, error);
    return module;
}

CMediaModule* FindLoadedMediaModule() {
    CModuleState& state = State();
    std::lock_guard guard(state.lock);
    return state.module;
}

std::string GetMediaModuleError() {
    CModuleState& state = State();
    std::lock_guard guard(state.lock);
    return state.error;
}

void SetMediaModuleLocations(std::vector<std::string> locations) {
    CModuleState& state = State();
    std::lock_guard guard(state.lock);
    state.locations = std::move(locations);
}
