#pragma once

// The sound engine's own: the audio output, a client of the desktop's sound server (PulseAudio,
// or PipeWire through pipewire-pulse) on a main loop of its own.

#include "platform/media/engine/sound_decoder.h"
#include "platform/media/engine/sound_pipe_internal.h"

#include <functional>
#include <memory>
#include <string>

// One voice at a time, fed from a sample pipe. Its connection to the server is made when it is
// first asked for and kept: one that fails or ends (the server stopped, restarted, killed) is
// made again after a bounded back-off, so a server that starts late or comes back is found
// without a sound having to be played. Every call returns at once from any thread: the work is
// done on the output's own thread, which sleeps while nothing plays.
class PLUMVANE_MEDIA_EXPORT CSoundOutput {
public:
    // On the output's thread, once per voice: true once its stream is made on a live server
    // (`reason` empty), false with the reason where there is no server or it refused the stream.
    using CAnswered = std::function<void(bool taken, const std::string& reason)>;

    static CSoundOutput& Get();

    // Whether the server takes samples of this format as they are, without conversion.
    static bool Takes(const CSoundFormat& format);

    // What the output first asks the pipe for in `format`: the server's whole buffer, decoded
    // before the voice starts so that its first request is met at once.
    static std::size_t GetFirstRequest(const CSoundFormat& format);

    // Stops the voice playing and starts one fed from `pipe`, in `format` (one it takes), if it
    // is still `wanted` when the output's thread comes to it (else its pipe is closed and it is
    // never answered). The voice ends once the pipe is drained and what went to the server has
    // played; it outlasts a pipe that runs dry for a while. Where the output is lost the voice is
    // answered at once. Once the stream is made, the pipe's refill point is set to what the
    // server takes at each of its requests.
    void Start(std::shared_ptr<CSamplePipe> pipe, const CSoundFormat& format, CAnswered answered,
               std::function<bool()> wanted = nullptr);
    // The pipe got samples (or its end) after it ran dry.
    void Feed(std::shared_ptr<CSamplePipe> pipe);
    // Stops the voice playing, or about to.
    void Silence();

private:
    CSoundOutput();
    class CImpl;
    // Never destroyed: the process ends with its thread asleep.
    CImpl* m_impl;
};
