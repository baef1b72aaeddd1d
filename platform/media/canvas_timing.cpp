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

std::int64_t ChooseAnimationStart(std::int64_t now, const CSprite& self,
                                  const std::vector<std::unique_ptr<CSprite>>& sprites) {
    if (!self.animate || !self.frames || self.frames->totalMs <= 0)
        return now;
    const std::int64_t waitLimit = self.frames->delaysMs.front();
    std::int64_t best = now;
    std::int64_t bestDistance = TIME_NEVER;
    for (const auto& sprite : sprites) {
        if (sprite.get() == &self)
            continue;
        const std::int64_t began = sprite->FrameBeganAt(now);
        if (began != TIME_NEVER && now - began <= INTERVAL_DISPLAY_FRAME_MS &&
            now - began < bestDistance) {
            best = began;
            bestDistance = now - began;
        }
        const std::int64_t next = sprite->NextFrameAt(now);
        if (next != TIME_NEVER && next - now < waitLimit && next - now < bestDistance) {
            best = next;
            bestDistance = next - now;
        }
    }
    return best;
}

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

std::int64_t PlanWake(std::int64_t from, const std::vector<std::unique_ptr<CSprite>>& sprites) {
    std::int64_t first = TIME_NEVER;
    for (const auto& sprite : sprites)
        first = std::min(first, sprite->NextChangeAt(from));
    if (first == TIME_NEVER)
        return TIME_NEVER;
    // A change waits for the changes of the same display frame and is drawn with them, each
    // sprite as of that moment from its own clock: a frame shows at most a display frame late
    // and no animation loses time. No sprite changes twice in that time: frames last at least
    // DELAY_MIN_FRAME_MS.
    std::int64_t next = first;
    for (const auto& sprite : sprites) {
        const std::int64_t at = sprite->NextChangeAt(from);
        if (at <= first + INTERVAL_DISPLAY_FRAME_MS)
            next = std::max(next, at);
    }
    return next;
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
