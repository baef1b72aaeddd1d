// The canvas's rules of time: where a sprite's clock is, when an animation starts, when the
// canvas wakes.

#include "platform/controls/control_internal.h"
#include "platform/core/clock.h"
#include "platform/core/timer_queue.h"
#include "platform/media/canvas_core_internal.h"
#include "platform/media/canvas_sprite_internal.h"
#include "platform/media/canvas_timing_internal.h"

#include <QWidget>

#include <algorithm>
#include <limits>

int CSprite::FrameAt(std::int64_t now, bool* passesUsedUp, int* passesDone,
                     std::int64_t* position) const {
    if (passesUsedUp)
        *passesUsedUp = false;
    if (passesDone)
        *passesDone = 0;
    if (position)
        *position = 0;
    if (!animate || !frames || frames->totalMs <= 0)
        return 0;
    const CPictureFrames::CPlace place = frames->FindPlace(now - animStartMs);
    if (passesDone)
        *passesDone = static_cast<int>(std::min<std::int64_t>(place.passes, 1 << 30));
    if (loopCount > 0 && place.passes >= loopCount && passesUsedUp)
        *passesUsedUp = true;
    // A still's one picture is the same on every pass: nothing to show again.
    if (position)
        *position = FrameCount() > 1 ? place.position : 0;
    return place.frame;
}

std::int64_t CSprite::NextFrameAt(std::int64_t now) const {
    if (animate && frames && frames->totalMs > 0 && (FrameCount() > 1 || loopCount > 0))
        return std::max(now, animStartMs) + frames->FindPlace(now - animStartMs).leftMs;
    return TIME_NEVER;
}

std::int64_t CSprite::FrameBeganAt(std::int64_t now) const {
    const std::int64_t next = NextFrameAt(now);
    if (next == TIME_NEVER || now < animStartMs)
        return TIME_NEVER;
    const int frame = frames->FindPlace(now - animStartMs).frame;
    return next - frames->delaysMs[static_cast<std::size_t>(frame)];
}

std::int64_t CSprite::NextChangeAt(std::int64_t now) const {
    return std::min(deadlineMs > 0 ? deadlineMs : TIME_NEVER, NextFrameAt(now));
}

namespace {

// How much a frame of `frameMs` may lose to a shared paint (drawn late while the next one comes on
// time): a quarter of its time at most, and never so much that it falls below the shortest frame
// a GIF gets (DELAY_MIN_FRAME_MS, more than a 60-fps capture's frame, so a capture sees it).
// Animations of one tempo whose clocks lie apart share every paint this way without losing
// anything: each of their frames is drawn equally late, so none is shorter.
std::int64_t ShorteningLimitMs(std::int64_t frameMs) {
    return std::max<std::int64_t>(0, std::min(frameMs / 4, frameMs - DELAY_MIN_FRAME_MS));
}

// How late the sprite's change due at `at` may be drawn: by what the frame it starts may lose;
// a sprite that goes then loses no frame, and waits a display frame at most.
std::int64_t LatenessLimitMs(const CSprite& sprite, std::int64_t at) {
    if (sprite.deadlineMs > 0 && at >= sprite.deadlineMs)
        return INTERVAL_DISPLAY_FRAME_MS;
    const CPictureFrames::CPlace place = sprite.frames->FindPlace(at - sprite.animStartMs);
    if (sprite.loopCount > 0 && place.passes >= sprite.loopCount)
        return INTERVAL_DISPLAY_FRAME_MS;
    return ShorteningLimitMs(sprite.frames->delaysMs[static_cast<std::size_t>(place.frame)]);
}

} // namespace

QRegion CCanvasCore::Advance(std::int64_t now) {
    QRegion changed;
    advancedMs = now;
    for (auto it = sprites.begin(); it != sprites.end();) {
        CSprite& sprite = **it;
        bool usedUp = false;
        std::int64_t position = 0;
        const int frame = sprite.FrameAt(now, &usedUp, nullptr, &position);
        if (usedUp || (sprite.deadlineMs > 0 && now >= sprite.deadlineMs)) {
            changed += sprite.DrawnRect();
            NoteRemoved(sprite.id);
            it = sprites.erase(it);
            continue;
        }
        if (frame != sprite.shownFrame || position != sprite.shownPosition) {
            if (!sprite.ShowsText())
                changed += sprite.DrawnRect();
            sprite.shownFrame = frame;
            sprite.shownPosition = position;
            if (!sprite.ShowsText())
                changed += sprite.DrawnRect();
        }
        ++it;
    }
    return changed;
}

namespace {

struct CChange {
    std::int64_t at;
    std::int64_t latest; // the latest it may be drawn
};

// The next change of each sprite after `from`, with `self` (which may not be among them yet)
// counted once.
std::vector<CChange> NextChanges(std::int64_t from,
                                 const std::vector<std::unique_ptr<CSprite>>& sprites,
                                 const CSprite* self) {
    std::vector<CChange> changes;
    auto add = [&](const CSprite& sprite) {
        const std::int64_t at = sprite.NextChangeAt(from);
        if (at != TIME_NEVER)
            changes.push_back({at, at + LatenessLimitMs(sprite, at)});
    };
    // For a start being chosen, those whose own start is still to be chosen do not count.
    for (const auto& sprite : sprites)
        if (sprite.get() != self && !(self && sprite->startsWhenShown))
            add(*sprite);
    if (self)
        add(*self);
    return changes;
}

// The first change waits for those falling due after it while no change already waiting would
// be drawn later than it may be; each sprite is drawn as of that moment from its own clock, so no
// animation loses time. No sprite changes twice in that time: a change waits less than its frame.
std::int64_t FirstWake(std::vector<CChange>& changes) {
    if (changes.empty())
        return TIME_NEVER;
    std::sort(changes.begin(), changes.end(),
              [](const CChange& a, const CChange& b) { return a.at < b.at; });
    std::int64_t next = changes.front().at;
    std::int64_t latest = changes.front().latest;
    for (const CChange& change : changes) {
        if (change.at > latest)
            break;
        next = change.at;
        latest = std::min(latest, change.latest);
    }
    return next;
}

// How the canvas, brought to `from`, would wake between `begin` and `end` with `self` among the
// sprites: how many times, and how long all the changes wait in sum; counted up to `wakeLimit`
// wakes.
struct CWakeCount {
    int wakes = 0;
    std::int64_t waitedMs = 0;
    bool operator<(const CWakeCount& other) const {
        return wakes != other.wakes ? wakes < other.wakes : waitedMs < other.waitedMs;
    }
};
CWakeCount CountWakes(std::int64_t from, std::int64_t begin, std::int64_t end,
                      const std::vector<std::unique_ptr<CSprite>>& sprites, const CSprite& self,
                      int wakeLimit) {
    CWakeCount count;
    std::int64_t at = from;
    while (count.wakes <= wakeLimit) {
        std::vector<CChange> changes = NextChanges(at, sprites, &self);
        const std::int64_t wake = FirstWake(changes);
        if (wake == TIME_NEVER || wake >= end)
            break;
        at = wake;
        if (wake < begin)
            continue;
        ++count.wakes;
        for (const CChange& change : changes)
            if (change.at <= wake)
                count.waitedMs += wake - change.at;
    }
    return count;
}

} // namespace

std::int64_t PlanWake(std::int64_t from, const std::vector<std::unique_ptr<CSprite>>& sprites) {
    std::vector<CChange> changes = NextChanges(from, sprites, nullptr);
    return FirstWake(changes);
}

std::int64_t ChooseAnimationStart(std::int64_t now, CSprite& self,
                                  const std::vector<std::unique_ptr<CSprite>>& sprites) {
    if (!self.animate || !self.frames || self.frames->totalMs <= 0)
        return now;
    // Those whose start is still to be chosen join the others when first shown.
    const bool alone = std::none_of(sprites.begin(), sprites.end(), [&](const auto& sprite) {
        return sprite.get() != &self && !sprite->startsWhenShown &&
               sprite->NextChangeAt(now) != TIME_NEVER;
    });
    if (alone)
        return now;
    // Its first picture shows at the next paint, with its sound, whatever the start. Back by what
    // its first frame may lose (a display frame at most); on while its first frame shows longer,
    // up to half its time (so that one fired between the beats of those on air meets them instead
    // of painting a rhythm of its own) or a display frame, whichever is more. Frames after the
    // first keep their time. Of those starts, the one that adds the fewest wakes, then the one
    // where changes wait least for each other (so that each one put on air in turn does not use up
    // more of the wait the frames may take), then the nearest to now.
    const std::int64_t firstMs = self.frames->delaysMs.front();
    const std::int64_t backLimit = std::min(ShorteningLimitMs(firstMs), INTERVAL_DISPLAY_FRAME_MS);
    const std::int64_t onLimit = std::max(INTERVAL_DISPLAY_FRAME_MS,
                                          std::min(firstMs / 2, LIMIT_FIRST_FRAME_LENGTHENING_MS));
    // Counted over one pass of it (a second at most) from after the latest of those starts:
    // however it starts, as many changes of its fall in that time.
    const std::int64_t begin = now + onLimit + 1;
    const std::int64_t end = begin + std::min<std::int64_t>(self.frames->totalMs, 1000);
    const std::int64_t kept = self.animStartMs;
    std::int64_t best = now;
    CWakeCount bestCount{std::numeric_limits<int>::max() - 1, 0};
    for (std::int64_t move = 0; move <= std::max(backLimit, onLimit); ++move) {
        for (const std::int64_t start : {now - move, now + move}) {
            if (start < now - backLimit || start > now + onLimit)
                continue;
            self.animStartMs = start;
            const CWakeCount count = CountWakes(now, begin, end, sprites, self, bestCount.wakes);
            if (count < bestCount) {
                best = start;
                bestCount = count;
            }
        }
    }
    self.animStartMs = kept;
    return best;
}

// A burst of animations put on air while the UI thread is busy (a storm sent at once) shows in
// one paint, maybe long after the first of them went on air: each counts from that paint, chosen
// in turn among those already shown, so each shows its first frame whole and they share their
// paints however long the burst took. One whose first frame is over by then keeps its start.
void CCanvasCore::StartShownAnimations(std::int64_t now) {
    for (auto& sprite : sprites) {
        if (!sprite->startsWhenShown)
            continue;
        if (sprite->frames && sprite->frames->totalMs > 0 &&
            now < sprite->animStartMs + sprite->frames->delaysMs.front())
            sprite->animStartMs = ChooseAnimationStart(now, *sprite);
        sprite->startsWhenShown = false;
    }
}

void CCanvasCore::Changed(const QRegion& where) {
    if (widget && !where.isEmpty())
        widget->update(where);
    ScheduleWake();
}

void CCanvasCore::ScheduleWake() {
    StopWake();
    // A hidden canvas shows nothing; the paint that shows it again plans the next wake.
    if (!widget || !widget->isVisible())
        return;
    const std::int64_t next = PlanWake(advancedMs, sprites);
    if (next == TIME_NEVER)
        return;
    plannedWakeMs = next;
    // The wait counts from now: a change that fell due while the paint ran wakes at once.
    const std::int64_t waitMs = std::clamp<std::int64_t>(next - GetTickCountMs(), 0, 1LL << 30);
    std::weak_ptr<CControlCore> weak = weak_from_this();
    wake = CTimerQueue::AddTimer(waitMs, false, [weak] {
        auto core = std::static_pointer_cast<CCanvasCore>(weak.lock());
        if (!core)
            return;
        core->wake = 0;
        core->CatchUp();
    });
}

void CCanvasCore::StopWake() {
    if (wake)
        CTimerQueue::RemoveTimer(wake);
    wake = 0;
    plannedWakeMs = -1;
}
