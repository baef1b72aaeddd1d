#pragma once

#include <cstddef>

// The process's one heap policy, owned here alone: which blocks the C library maps apart from its
// heaps, and when the heaps' free pages go back to the system. It is set once, before anything
// allocates (the platform's entry, and a static initialiser for programs without it), and
// nothing else in the process changes it: a second value set by one part (a video engine once
// lowered it for the rest of the run) would turn every frame of the other parts into a mapping
// faulted in anew each time.
class CHeapPolicy {
public:
    // Blocks of this size or more are mapped on their own and go back to the system when freed:
    // a frame at the size of a 1280 x 720 file, a full HD plane and every frame of a big screen;
    // not a 450 x 450 frame or a 400 x 400 emoticon's, which animations allocate and free many
    // times a second (mapping each would cost its page faults every time).
    static constexpr std::size_t MAP_THRESHOLD_BYTES = 1024 * 1024;

    // Sets the policy; later calls change nothing. Whether the C library took it (false where
    // another allocator serves the process, as a sanitizer's does).
    static bool Apply();
    // Gives the free pages of every thread's heap back to the system, on the calling thread.
    static void ReturnFreePages();
};
