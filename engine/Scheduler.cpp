/*
 * Runs coroutines that pause on a frame or a clock, keeping one heap entry for each. Start runs a
 * routine up to its first wait; Resume continues those that Due finds ready, and Run notes what
 * each waits for next. Finish marks an entry and frees its coroutine, while Compact drops the
 * entry itself later. That split, with resumeDepth_, keeps indices steady while Resume walks the
 * list.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Behaviour.h"

namespace engine {
namespace {
// Game time is a sum of frame steps; without a little slack a one-second wait at 60 frames per
// second could end a frame late.
constexpr double kTimeSlack = 1e-6;
}  // namespace

Scheduler::~Scheduler() {
    for (auto& e : entries_) {
        if (e->handle) {
            e->handle.destroy();
        }
    }
}

RoutineHandle Scheduler::Start(Behaviour& owner, Routine routine, std::string name) {
    Routine::Handle handle = routine.Release();
    if (!handle) {
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->handle = handle;
    entry->owner = &owner;
    entry->ownerRef = &owner;
    entry->id = nextId_++;
    entry->name = std::move(name);
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    // Copied before the run, because Compact may free the entry when the routine has already
    // ended.
    const RoutineHandle result(e.id);
    Run(e);
    if (resumeDepth_ == 0) {
        Compact();
    }
    return result;
}

void Scheduler::Run(Entry& e) {
    e.running = true;
    // The deepest awaited routine is the one suspended at a wait, so it is resumed rather than the
    // outer one.
    Routine::Innermost(e.handle).resume();
    e.running = false;
    auto& promise = e.handle.promise();
    if (promise.error) {
        // Copied out first, since Finish destroys the coroutine frame that holds the promise and
        // its error.
        std::exception_ptr error = promise.error;
        Finish(e);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            if (e.ownerRef) {
                ReportStepFailure(*e.ownerRef, "routine", failure);
            }
        }
        return;
    }
    if (e.finished || e.handle.done()) {
        Finish(e);
        return;
    }
    // Looked up again because the resumed code may have entered or left an awaited routine.
    const RoutineWait& wait = Routine::Innermost(e.handle).promise().wait;
    e.suspendedFrame = time_.frameCount;
    e.realTime = wait.kind == RoutineWait::Kind::RealSeconds;
    switch (wait.kind) {
        case RoutineWait::Kind::NextFrame:
            // Zero passes the clock test at once; the frame check in Due does the waiting.
            e.wakeAt = 0.0;
            break;
        case RoutineWait::Kind::GameSeconds:
            e.wakeAt = time_.time + wait.seconds;
            break;
        case RoutineWait::Kind::RealSeconds:
            e.wakeAt = time_.unscaledTime + wait.seconds;
            break;
    }
}

void Scheduler::Finish(Entry& e) {
    e.finished = true;
    // A routine that stops itself is still on its own stack; it is destroyed once it suspends.
    if (!e.running && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

bool Scheduler::Due(const Entry& e) const {
    // Even a wait of zero seconds lasts until the frame count has moved on.
    if (time_.frameCount <= e.suspendedFrame) {
        return false;
    }
    const double now = e.realTime ? time_.unscaledTime : time_.time;
    // With a wake-up time of 1.0, a clock at 0.9999999 already counts as due.
    return now + kTimeSlack >= e.wakeAt;
}

void Scheduler::Resume() {
    ++resumeDepth_;
    // Routines started during the loop land past this count; Start has already run them to their
    // first wait.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.finished) {
            continue;
        }
        if (!e.ownerRef) {
            Finish(e);
            continue;
        }
        if (Due(e)) {
            Run(e);
        }
    }
    --resumeDepth_;
    Compact();
}

void Scheduler::Compact() {
    // A routine can stop itself while resumeDepth_ is 0, so its entry must stay until Run has
    // finished with it.
    std::erase_if(entries_,
                  [](const std::unique_ptr<Entry>& e) { return e->finished && !e->running; });
}

void Scheduler::Stop(RoutineHandle handle) {
    for (auto& e : entries_) {
        // Ids start at 1, so an empty handle matches nothing.
        if (e->id == handle.id() && !e->finished) {
            Finish(*e);
        }
    }
    if (resumeDepth_ == 0) {
        Compact();
    }
}

void Scheduler::StopAll(const Behaviour& owner) {
    for (auto& e : entries_) {
        // Compares the stored address, which still matches after ownerRef reads as absent.
        if (e->owner == &owner && !e->finished) {
            Finish(*e);
        }
    }
    if (resumeDepth_ == 0) {
        Compact();
    }
}

void Scheduler::StopNamed(const Behaviour& owner, std::string_view name) {
    for (auto& e : entries_) {
        if (e->owner == &owner && e->name == name && !e->finished) {
            Finish(*e);
        }
    }
    if (resumeDepth_ == 0) {
        Compact();
    }
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->id == handle.id() && !e->finished; });
}

bool Scheduler::IsRunningNamed(const Behaviour& owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->owner == &owner && e->name == name && !e->finished;
    });
}

}  // namespace engine
