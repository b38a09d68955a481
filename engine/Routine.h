#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, GameSeconds, RealSeconds };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
};

// A timed routine: a coroutine that a behaviour starts and the world resumes between frames.
// Write it as its steps with `co_await seconds(t);` or `co_await nextFrame();` between them.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Handle parent;  // the routine that awaits this one
        Handle child;   // the routine this one awaits

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // A finished sub-routine hands control straight back to the routine that awaited it.
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle self) const noexcept {
                if (Handle awaiting = self.promise().parent) {
                    awaiting.promise().child = {};
                    return awaiting;
                }
                return std::noop_coroutine();
            }
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) {
                handle_.destroy();
            }
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) {
            handle_.destroy();
        }
    }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

    // `co_await SubRoutine();` inside a routine runs the sub-routine to its end, waits and all,
    // before going on.
    struct Awaiter;
    friend Awaiter operator co_await(Routine&& routine);

    // The routine that runs now within a chain of awaited routines.
    static Handle Innermost(Handle h) {
        while (h && h.promise().child) {
            h = h.promise().child;
        }
        return h;
    }

private:
    Handle handle_;
};

struct Routine::Awaiter {
    Routine routine;
    bool await_ready() const noexcept { return !routine.handle_ || routine.handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle outer) noexcept {
        outer.promise().child = routine.handle_;
        routine.handle_.promise().parent = outer;
        return routine.handle_;
    }
    void await_resume() {
        if (routine.handle_ && routine.handle_.promise().error) {
            std::rethrow_exception(routine.handle_.promise().error);
        }
    }
};

inline Routine::Awaiter operator co_await(Routine&& routine) {
    return Routine::Awaiter{std::move(routine)};
}

// Awaitables. The scheduler turns the relative wait into a wake-up time when the routine
// suspends.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait = wait; }
    void await_resume() const noexcept {}
};

// Waits t seconds of game time: stretched by the time scale, forever at time scale 0.
inline WaitAwaiter seconds(float t) {
    return {{RoutineWait::Kind::GameSeconds, static_cast<double>(t)}};
}
// Waits t seconds of real time, whatever the time scale.
inline WaitAwaiter realSeconds(float t) {
    return {{RoutineWait::Kind::RealSeconds, static_cast<double>(t)}};
}
inline WaitAwaiter nextFrame() {
    return {{RoutineWait::Kind::NextFrame, 0.0}};
}

// Identifies a started routine so that it can be stopped; empty when none was started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

private:
    uint64_t id_ = 0;
};

}  // namespace engine
