/*
 * Tests event binding and raising between an event sender and receivers reached through a
 * CEventTarget. A binding keeps the handler together with a tag fixed when it is bound. Raise
 * passes the sender, that tag and any extra arguments, and returns the handler's result, or 0 when
 * nothing is bound or the target is detached. Copies of a CEventTarget share one attachment, so a
 * detach on the original is seen by every copy. The threaded tests check that Detach waits for a
 * running handler and serves that handler's UI-thread calls while it waits.
 */
#include "platform/core/event_slot.h"
#include "platform/core/message_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class CReceiver : public CObjectBase {
public:
    // The target points at this receiver; the destructor detaches it so that no raise reaches a
    // destroyed object.
    CReceiver() : target(this) {}
    ~CReceiver() override { target.Detach(); }

    int OnPlain(CObjectBase&, int tag) {
        tags.push_back(tag);
        // 10 + tag lets a test read the bound tag from the result: tag 3 returns 13.
        return 10 + tag;
    }
    int OnValue(CObjectBase&, int tag, int value) {
        tags.push_back(tag);
        values.push_back(value);
        // Twice the raised value, so raising with 21 returns 42.
        return value * 2;
    }

    CEventTarget target;
    std::vector<int> tags;
    std::vector<int> values;
};

class CSource : public CEventSender {
protected:
    // The sender reaches its bindings through this override; mutable lets the const getter hand
    // out a non-const source.
    CEventSource& GetEventSource() const override { return m_events; }

private:
    mutable CEventSource m_events;
};

TEST(EventSlotTest, RaiseReturnsTheHandlersResultAndZeroWhenUnbound) {
    CSource source;
    CReceiver receiver;
    EXPECT_EQ(source.Raise(EVT_CLICKED), 0);
    source.Bind(EVT_CLICKED, receiver.target, &CReceiver::OnPlain, 3);
    EXPECT_EQ(source.Raise(EVT_CLICKED), 13);
    source.Bind(EVT_PLAY_STATE_CHANGED, receiver.target, &CReceiver::OnValue, 1);
    EXPECT_EQ(source.Raise(EVT_PLAY_STATE_CHANGED, 21), 42);
    source.Unbind(EVT_CLICKED);
    EXPECT_FALSE(source.IsBound(EVT_CLICKED));
    EXPECT_EQ(source.Raise(EVT_CLICKED), 0);
    EXPECT_EQ(receiver.values, std::vector<int>({21}));
}

TEST(EventSlotTest, RebindingWithTheRealTagReplacesTheConstructorBinding) {
    CSource source;
    CReceiver receiver;
    source.Bind(EVT_CLICKED, receiver.target, &CReceiver::OnPlain, 0);
    // Binding the same event again replaces the earlier binding, so one raise logs only tag 5,
    // once.
    source.Bind(EVT_CLICKED, receiver.target, &CReceiver::OnPlain, 5);
    source.Bind(EVT_CLICKED, receiver.target, &CReceiver::OnPlain, 5);
    source.Raise(EVT_CLICKED);
    EXPECT_EQ(receiver.tags, std::vector<int>({5}));
    EXPECT_EQ(source.GetBoundTag(EVT_CLICKED), 5);
}

TEST(EventSlotTest, RaiseAfterDetachReachesNothing) {
    CSource source;
    CReceiver receiver;
    source.Bind(EVT_CLICKED, receiver.target, &CReceiver::OnPlain, 1);
    CEventTarget copy = receiver.target; // a counted reference: copies see the detach
    receiver.target.Detach();
    EXPECT_FALSE(copy.IsAttached());
    EXPECT_EQ(source.Raise(EVT_CLICKED), 0);
    EXPECT_TRUE(receiver.tags.empty());
}

TEST(EventSlotTest, HandlersWithoutReceiverGetSenderAndTag) {
    CSource source;
    CObjectBase* seen = nullptr;
    source.Bind(
        EVT_MENU_COMMAND,
        [&](CObjectBase& sender, int tag, int id) {
            seen = &sender;
            return tag + id;
        },
        7);
    // The bound tag 7 and the raised id 20001 come back summed: 20008.
    EXPECT_EQ(source.Raise(EVT_MENU_COMMAND, 20001), 20008);
    EXPECT_EQ(seen, &source);
}

// The owner detaches on the UI thread while another thread keeps raising into it: Detach waits
// for the running handler, and nothing reaches the owner afterwards.
TEST(EventSlotTest, DetachWhileAnotherThreadRaisesDoesNotDeadlock) {
    CSource source;
    auto receiver = std::make_unique<CReceiver>();
    std::atomic<bool> stop{false};
    source.Bind(EVT_PLAY_STATE_CHANGED, receiver->target, &CReceiver::OnValue, 1);
    std::atomic<int> raises{0};
    std::thread raiser([&] {
        while (!stop) {
            source.Raise(EVT_PLAY_STATE_CHANGED, 1);
            ++raises;
        }
    });
    while (raises < 50)
        std::this_thread::yield();
    // Detach returns only after a running handler finishes, so the count read next cannot grow
    // afterwards.
    receiver->target.Detach();
    const auto valuesAtDetach = receiver->values.size();
    // Lets the raiser make 150 more raises, so any delivery after the detach would show in the
    // count.
    while (raises < 200)
        std::this_thread::yield();
    stop = true;
    raiser.join();
    EXPECT_EQ(receiver->values.size(), valuesAtDetach);
}

// A worker's handler that needs the UI thread while the UI thread is detaching the target:
// Detach serves the worker's call instead of waiting forever.
TEST(EventSlotTest, DetachServesUiCallsOfAHandlerItWaitsFor) {
    CSource source;
    std::atomic<bool> entered{false};
    std::atomic<bool> uiCallRan{false};
    struct COwnerProbe : CObjectBase {
        std::atomic<bool>* entered;
        std::atomic<bool>* uiCallRan;
        int OnFrame(CObjectBase&, int, int) {
            *entered = true;
            // This call needs the UI thread, which is blocked in Detach below; Detach runs it
            // while waiting, otherwise the worker and Detach would wait on each other.
            RunOnUiThread([this] { *uiCallRan = true; });
            return 0;
        }
    };
    COwnerProbe probe;
    probe.entered = &entered;
    probe.uiCallRan = &uiCallRan;
    CEventTarget target(&probe);
    source.Bind(EVT_PLAY_STATE_CHANGED, target, &COwnerProbe::OnFrame, 1);
    std::thread worker([&] { source.Raise(EVT_PLAY_STATE_CHANGED, 1); });
    // Detaches only once the handler is running, so Detach has to wait for it.
    while (!entered)
        std::this_thread::yield();
    target.Detach();
    worker.join();
    EXPECT_TRUE(uiCallRan);
}

} // namespace
