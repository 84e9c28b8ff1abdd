#pragma once
// Timed routines: C++20 coroutines that wait seconds of game time.
//
//   Routine coincolid::coingo(Ref<GameObject> g) {
//       while (!myexit) { pay_one(); co_await wait_seconds(0.2f); }
//   }
//   start_routine(coingo(other));   // runs up to the first wait, then returns
//
// A routine belongs to the behaviour that started it. The World resumes it in
// the routine step of the frame once its wait is over, counting scaled game
// time, so a time scale of 0 holds it. It ends (its frame is freed, locals
// destroyed) when it returns, when its owner is destroyed or deactivated, or
// when stopped; it never resumes after its owner is gone. A routine resumes
// at the earliest in the frame after the one in which it waited.

#include <coroutine>
#include <exception>
#include <utility>

namespace ff {

class Routine {
public:
    struct promise_type {
        double wait = 0;           // seconds asked for by the last wait
        std::exception_ptr error;  // thrown out of the routine's body
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine frame over to the scheduler.
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = seconds; }
    void await_resume() const noexcept {}
};

// Waits `seconds` of scaled game time (0: until the next frame).
inline WaitSeconds wait_seconds(float seconds) { return {seconds}; }
inline WaitSeconds next_frame() { return {0.0f}; }

// Names a started routine, for Behaviour::stop_routine. 0 names none.
using RoutineId = unsigned long long;

}  // namespace ff
