#pragma once

// How long the UI thread leaves the program unanswered: a thread of its own posts a ping to the
// UI thread every 2 ms (one at a time) and keeps the longest wait between Start and Stop.

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

class CPingWatch {
public:
    CPingWatch() {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (m_outstanding.exchange(true))
                    continue;
                const auto sent = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    &m_receiver,
                    [this, sent] {
                        const double waitedMs = std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - sent)
                                                    .count();
                        if (m_measuring)
                            m_longestMs = std::max(m_longestMs, waitedMs);
                        m_outstanding.store(false);
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    ~CPingWatch() {
        m_stop.store(true);
        m_thread.join();
    }
    CPingWatch(const CPingWatch&) = delete;
    CPingWatch& operator=(const CPingWatch&) = delete;

    // UI thread only.
    void Start() {
        m_measuring = true;
        m_longestMs = 0;
    }
    double Stop() {
        m_measuring = false;
        return m_longestMs;
    }

private:
    // Pings still queued when the watch goes are dropped with it.
    QObject m_receiver;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_outstanding{false};
    bool m_measuring = false;
    double m_longestMs = 0;
    std::thread m_thread;
};
