/*
 * Checks that CNoticeReceiver never delivers inside Post but on a later turn of the UI loop,
 * calling the handler bound to EVT_NOTICE once per notice in posting order. Each test binds a
 * handler, posts, and then drains the loop with ptest::RunUntilIdle before checking what arrived.
 * The cases cover notices that waited longer than the receiver's expiry, posts made from another
 * thread, and a receiver destroyed while its notices are still queued.
 */
#include "platform/core/clock.h"
#include "platform/core/notice_receiver.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Payload whose size lets the log tell which object came with which notice.
class CBytes : public CObjectBase {
public:
    explicit CBytes(int n) : size(n) {}
    int size = 0;
};

// Both vectors gain one entry per delivered notice, so the same index in each describes the same
// notice.
struct CNoticeLog {
    std::vector<int> codes;
    std::vector<int> objectSizes;
};

// The handler logs code + int1, so a test can tell notices apart by either argument. A missing
// object, or one that is not a CBytes, makes dynamic_pointer_cast yield null and is logged as size
// -1.
void BindLog(CNoticeReceiver& receiver, CNoticeLog& log) {
    receiver.Bind(
        EVT_NOTICE,
        [&log](CObjectBase&, int, int code, int int1, int, std::shared_ptr<CObjectBase> object) {
            log.codes.push_back(code + int1);
            auto bytes = std::dynamic_pointer_cast<CBytes>(object);
            log.objectSizes.push_back(bytes ? bytes->size : -1);
            return 0;
        });
}

TEST(NoticeReceiverTest, NoticesArriveOnALaterTurnInPostingOrder) {
    CNoticeReceiver receiver;
    CNoticeLog log;
    BindLog(receiver, log);
    // This notice carries a CBytes of size 3 and the next carries none, so the expected sizes are
    // {3, -1}.
    receiver.Post(1000, 0, 0, std::make_shared<CBytes>(3));
    receiver.Post(999, 0, 0);
    EXPECT_TRUE(log.codes.empty()); // never inside Post
    EXPECT_EQ(receiver.GetPendingCount(), 2);
    ptest::RunUntilIdle();
    EXPECT_EQ(log.codes, std::vector<int>({1000, 999}));
    EXPECT_EQ(log.objectSizes, std::vector<int>({3, -1}));
    EXPECT_EQ(receiver.GetPendingCount(), 0);
}

TEST(NoticeReceiverTest, NoticesOlderThanTheExpiryAreDropped) {
    struct CCase {
        const char* name;
        std::int64_t expiry;
        std::int64_t stall;
        bool delivered;
    };
    // With the default expiry, a 1000 ms stall still delivers and a 1001 ms stall drops, so a
    // notice goes only when it waited longer than the expiry; 0 never drops.
    const CCase cases[] = {
        {"default, in time", CNoticeReceiver::EXPIRY_DEFAULT_MS, 1000, true},
        {"default, too late", CNoticeReceiver::EXPIRY_DEFAULT_MS, 1001, false},
        {"never expires", 0, 60000, true},
        {"short expiry", 50, 51, false},
    };
    // The stalls below are counted on this virtual clock.
    ptest::EnableVirtualTime(CLocalDateTime{2026, 5, 1, 12, 0, 0, 0, 5});
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CNoticeReceiver receiver;
        receiver.SetExpiry(c.expiry);
        CNoticeLog log;
        BindLog(receiver, log);
        receiver.Post(1, 0, 0);
        ptest::StallUiFor(c.stall); // the UI thread was busy for that long
        // Each notice's age is judged on its own, so this one is kept in every case.
        receiver.Post(2, 0, 0);     // a fresh one behind it still arrives
        ptest::RunUntilIdle();
        EXPECT_EQ(log.codes, c.delivered ? std::vector<int>({1, 2}) : std::vector<int>({2}));
    }
}

// 100 posts of int1 = 1..100 must sum to 5050, so none is lost or doubled, and every call must run
// on the thread that drains the loop.
TEST(NoticeReceiverTest, PostFromAnotherThreadArrivesOnTheUiThread) {
    CNoticeReceiver receiver;
    std::vector<std::thread::id> threads;
    int sum = 0;
    receiver.Bind(
        EVT_NOTICE,
        [&](CObjectBase&, int, int, int int1, int, std::shared_ptr<CObjectBase>) {
            threads.push_back(std::this_thread::get_id());
            sum += int1;
            return 0;
        });
    std::thread poster([&] {
        for (int i = 1; i <= 100; ++i)
            receiver.Post(1000, i, 0);
    });
    // Joining first puts all 100 notices in the queue before the drain.
    poster.join();
    ptest::RunUntilIdle();
    EXPECT_EQ(sum, 5050);
    ASSERT_EQ(threads.size(), 100u);
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

// Any call of the handler would make handled nonzero.
TEST(NoticeReceiverTest, NoticesOfADestroyedReceiverGoNowhere) {
    int handled = 0;
    {
        CNoticeReceiver receiver;
        receiver.Bind(EVT_NOTICE, [&](CObjectBase&, int, int, int, int,
                                      std::shared_ptr<CObjectBase>) { return ++handled; });
        receiver.Post(5, 0, 0);
    }
    ptest::RunUntilIdle();
    EXPECT_EQ(handled, 0);
}

} // namespace
