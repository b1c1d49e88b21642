// Starting threads, the handle slots that name them, and suspension as a park permit.
#pragma once
#include <functional>
#include <memory>

namespace threads_internal {
struct ThreadControl;
}

// A slot naming one thread, or empty. Copying a slot duplicates the handle: both name the same thread, and each
// slot's owner closes its own. The thread itself stays alive while it runs, whatever happens to the slots; when
// the last slot of a thread that was never joined closes, the thread is left to finish on its own.
//
// Suspension is a park permit: `resume` leaves one permit (at most one; more resumes before a suspend add
// nothing), and `suspend` waits until a permit is there and uses it up. So a resume sent before the thread
// suspends itself is not lost, and the thread does not park at all.
class ThreadHandle {
public:
    ThreadHandle() = default;

    bool empty() const { return !control; }
    void close() { control.reset(); }

    // Lets the thread go on from its suspension (or makes its next suspension return at once). Any thread.
    void resume() const;
    // Parks the calling thread until it is resumed. Only the slot's own thread can suspend itself: called by any
    // other thread (or on an empty slot) it is logged and returns false at once.
    bool suspend() const;
    // Waits until the thread has ended, thread-exit clean-up included. False when the slot is empty, names the
    // calling thread, or names a thread that this routine did not start (such as the main thread).
    bool join() const;

    // True once the thread's body has returned.
    bool finished() const;
    // True when the slot names the calling thread.
    bool isCurrentThread() const;
    // The last level given by setThreadPriorityLevel (3, normal, at start; -1 for an empty slot).
    int priorityLevel() const;

    bool operator==(const ThreadHandle& other) const { return control == other.control; }

private:
    friend ThreadHandle& startThread(std::function<void()> body, ThreadHandle& slot, bool runNow);
    friend ThreadHandle& currentThreadHandle(ThreadHandle& slot);
    friend void setThreadPriorityLevel(int level, ThreadHandle& slot);

    std::shared_ptr<threads_internal::ThreadControl> control;
};

using ThreadEntry = unsigned (*)(void* argument);

// Starts `entry(argument)` on a new thread: running at once when runNow is true, else parked until the first
// `resume` on its handle. On success the slot names the new thread (its former handle is simply replaced);
// on failure the error is logged and the slot keeps its old value. Returns the slot.
ThreadHandle& startThread(void* argument, ThreadEntry entry, ThreadHandle& slot, bool runNow);
ThreadHandle& startThread(std::function<void()> body, ThreadHandle& slot, bool runNow);

// Stores a handle of the calling thread in the slot (any thread, the main thread included) and returns the slot.
// Another thread can resume the caller through it after the caller suspended itself.
ThreadHandle& currentThreadHandle(ThreadHandle& slot);

// Priority levels: 0 idle, 1 lowest, 2 below normal, 3 normal, 4 above normal, 5 highest, 6 time critical.
// A hint only: the level is kept with the thread, but the scheduler is not asked for it (raising a thread's
// priority needs privileges that the game does not have). Levels outside 0..6 are ignored.
void setThreadPriorityLevel(int level, ThreadHandle& slot);
