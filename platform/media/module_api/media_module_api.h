#pragma once

// The media module's interface: what the program may ask of the shared library that holds the
// video engine and the sound output (and, through them, FFmpeg's libraries and libpulse).
// The program opens the library the first time a video or a sound plays and asks its one C entry
// for the interface of the version below; nothing else of the library is used, so a room that
// shows no video never loads a codec. Plain C++ and the standard library only: the program and
// the module are built together, by the same compiler.

#include "platform/media/module_api/media_check.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the module shows of itself: its entry, and what its tests reach directly.
#define PLUMVANE_MEDIA_EXPORT __attribute__((visibility("default")))

// What a decoding engine reports to its player.
enum class CMediaEvent { LOADED, PLAYING, PAUSED, STOPPED, ENDED, FAILED };

// A picture converted for the screen: rows of 32-bit 0x??RRGGBB pixels (the top byte means
// nothing; stride counted in pixels), already turned upright and scaled to the size the output
// asked for. frameWidth and frameHeight are the decoded frame's own shape once turned (its aspect
// for letterboxing).
struct CVideoPicture {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

// Where an engine of the module reports; called on the engine's thread with none of the
// engine's locks held, so a listener may call the engine back. Every call carries the ticket of
// the media it belongs to (the one Open returned): news of earlier media may still come just
// after an Open has returned, and the listener drops it by its ticket.
class CVideoEngineListener {
public:
    virtual ~CVideoEngineListener() = default;
    virtual bool ChooseSize(std::uint64_t ticket, int frameWidth, int frameHeight, int& width,
                            int& height) = 0;
    virtual std::uint32_t* ProvidePixels(std::uint64_t ticket, int width, int height, int& stride) {
        (void)ticket;
        (void)width;
        (void)height;
        (void)stride;
        return nullptr;
    }
    virtual void Present(std::uint64_t ticket, const CVideoPicture& picture) = 0;
    virtual void OnEvent(std::uint64_t ticket, CMediaEvent event) = 0;
    // Why the media cannot play (FFmpeg's own words where it said why), just before FAILED.
    virtual void ExplainFailure(std::uint64_t ticket, const char* reason) {
        (void)ticket;
        (void)reason;
    }
};

// One silent video player's decoding engine, on a thread of its own, which opens, probes and
// decodes the file. Calls return at once; the engine works through them in order. The
// destructor returns after the engine's last call to its listener. Each picture stays until
// the next one's time (the last one until its own duration is over, before ENDED); pictures
// whose time has passed while decoding lagged are dropped. Media opened to loop starts its next
// pass by itself, the first picture due as the last one's time ends (ENDED, then PLAYING as it
// goes on); otherwise Play after ENDED starts again from the first picture. Media of one
// picture, or whose next pass yields none, keeps its last picture on screen and rests (PLAYING,
// with no end) until told otherwise.
class CVideoEngine {
public:
    virtual ~CVideoEngine() = default;
    // Opens a local file (empty: closes what is open); returns the media's ticket.
    virtual std::uint64_t Open(const char* path, bool loop) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Stops and goes back to the start.
    virtual void Stop() = 0;
    // Hidden, the media decodes nothing and shows nothing new while its clock goes on; shown
    // again, it shows the picture its clock has reached (a loop's passes counted as if they had
    // played), from the key frame before it. Media starts shown.
    virtual void SetShown(bool shown) = 0;
};

// Where a sound's WAV comes from: a file (read as the sound plays, on the module's thread), or,
// where the path is empty, WAV bytes held in memory (shared, never copied again).
struct CSoundSource {
    std::string path;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

class CMediaModule {
public:
    virtual std::unique_ptr<CVideoEngine> MakeVideoEngine(CVideoEngineListener& listener) = 0;
    // On the UI thread: stops the sound playing and starts this one, opened and decoded as it
    // plays on the module's own thread. `answered` runs later on the UI thread, once: true when
    // the sound plays on the desktop's sound server, false with the reason where the source holds
    // no sound or cannot be read, or there is no sound server. A sound stopped or replaced before
    // its answer is never answered, and never starts if it had not yet.
    virtual void PlaySound(const CSoundSource& sound,
                           std::function<void(bool taken, const std::string& reason)> answered) = 0;
    // On the UI thread: the sound playing ends, and one still opening never starts.
    virtual void StopSound() = 0;
    // The program's trim of its heaps (the one owner of the process's heap policy), which the
    // module's engines call once a decoder's threads have ended; the module sets no policy itself.
    virtual void LendHeapTrim(void (*trim)()) = 0;
    // Whether FFmpeg's own messages reach stderr (off unless asked for while debugging).
    virtual void SetLibraryMessages(bool on) = 0;
    // On any thread but the UI thread (it opens the file and decodes up to its first picture):
    // whether a player would show the file, and why not.
    virtual CMediaCheck CheckVideo(const std::string& path) = 0;
    // The same for a sound, as the emoticon's voice would play it (up to its first samples).
    virtual CMediaCheck CheckSound(const std::string& path) = 0;

protected:
    ~CMediaModule() = default;
};

// How the reason of a sound answered as not taken begins where the sound itself could play but
// there is no sound output to play it on (no server, or one that does not answer or refuses).
inline constexpr const char* SOUND_NO_OUTPUT = "no sound output";

// The library's one entry: the module's interface when it serves this version, null otherwise.
// Raised with every change to the interfaces above, so that a module left over from another
// build is refused instead of called through the wrong table.
inline constexpr int MEDIA_MODULE_VERSION = 7;
inline constexpr const char* MEDIA_MODULE_ENTRY = "PlumvaneMediaModule";
inline constexpr const char* MEDIA_MODULE_FILE = "libplumvane_media.so";
extern "C" {
using CMediaModuleEntry = CMediaModule* (*)(int version);
}
