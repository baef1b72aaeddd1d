#pragma once

// The sound engine's own: the ring its decoding thread fills and the audio output drains.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Decoded samples on their way from the decoding thread to the output, a bounded ring. The
// decoding thread is woken (`wake`, called outside the ring's lock) only when the output has
// taken enough to make a refill worth its while, and when the output goes: never on a clock.
class CSamplePipe {
public:
    CSamplePipe(std::size_t capacity, std::size_t wantedRoom, std::function<void()> wake)
        : m_ring(capacity), m_wantedRoom(std::min(wantedRoom, capacity)), m_wake(std::move(wake)) {}

    // Decoding thread.
    std::size_t GetRoom() const {
        std::lock_guard guard(m_lock);
        return m_ring.size() - m_held;
    }
    // Whether the output took enough for a refill, or is gone.
    bool IsWanting() const {
        std::lock_guard guard(m_lock);
        return m_closed || m_ring.size() - m_held >= m_wantedRoom;
    }
    // Adds up to the room's worth of bytes; true when the output had run dry waiting for them.
    bool Put(const std::uint8_t* data, std::size_t size) {
        std::lock_guard guard(m_lock);
        size = std::min(size, m_ring.size() - m_held);
        const std::size_t tail = (m_head + m_held) % m_ring.size();
        const std::size_t first = std::min(size, m_ring.size() - tail);
        std::memcpy(m_ring.data() + tail, data, first);
        std::memcpy(m_ring.data(), data + first, size - first);
        m_held += size;
        return std::exchange(m_starved, false);
    }
    // Nothing more comes; true when the output had run dry (it must hear that it is over).
    bool Finish() {
        std::lock_guard guard(m_lock);
        m_finished = true;
        return std::exchange(m_starved, false);
    }
    // Output side: the refill point, the share the server takes at each of its requests, so the
    // pipe is topped up as the server drains it rather than let sink a fixed share first.
    void SetWantedRoom(std::size_t room) {
        bool wake = false;
        {
            std::lock_guard guard(m_lock);
            m_wantedRoom = std::clamp<std::size_t>(room, 1, m_ring.size());
            wake = !m_finished && m_ring.size() - m_held >= m_wantedRoom;
        }
        if (wake)
            Wake();
    }
    bool IsClosed() const {
        std::lock_guard guard(m_lock);
        return m_closed;
    }
    std::size_t GetHeld() const {
        std::lock_guard guard(m_lock);
        return m_held;
    }

    // Output side (the output's thread).
    std::size_t Take(char* out, std::size_t capacity) {
        bool wake = false;
        std::size_t size = 0;
        {
            std::lock_guard guard(m_lock);
            size = std::min(capacity, m_held);
            const std::size_t first = std::min(size, m_ring.size() - m_head);
            std::memcpy(out, m_ring.data() + m_head, first);
            std::memcpy(out + first, m_ring.data(), size - first);
            m_head = (m_head + size) % m_ring.size();
            const std::size_t roomBefore = m_ring.size() - m_held;
            m_held -= size;
            if (size == 0 && !m_finished)
                m_starved = true;
            // Once as the room reaches what a refill wants, not at every take past it.
            wake =
                !m_finished && roomBefore < m_wantedRoom && m_ring.size() - m_held >= m_wantedRoom;
        }
        if (wake)
            Wake();
        return size;
    }
    // Every sample of a finished sound went to the output: the engine's own end check.
    bool IsDrained() const {
        std::lock_guard guard(m_lock);
        return m_finished && m_held == 0;
    }
    // The output is gone: decoding for it stops.
    void Close() {
        {
            std::lock_guard guard(m_lock);
            if (std::exchange(m_closed, true))
                return;
        }
        Wake();
    }

private:
    void Wake() {
        if (m_wake)
            m_wake();
    }

    mutable std::mutex m_lock;
    std::vector<std::uint8_t> m_ring;
    std::size_t m_wantedRoom;
    std::function<void()> m_wake;
    std::size_t m_head = 0;
    std::size_t m_held = 0;
    bool m_finished = false;
    bool m_closed = false;
    bool m_starved = false;
};
