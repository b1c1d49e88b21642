// The render-group thread: with threaded graphics it runs the systems' walks over their children, and then what lies
// in deep space, while the main thread updates the other systems (see renderGroup::updateSystems). One persistent
// thread, parked between frames.
#pragma once
#include <vector>

class renderGroup;

// Hands `groups` to the thread (started on first use), runs `ownHalf` on the calling thread meanwhile and returns
// once both are done. With a `galaxy`, the thread then updates what lies in its deep space as well. The list is read
// by the thread only during this call. Main thread.
void updateGroupsBesideThread(const std::vector<renderGroup*>& groups, const std::vector<renderGroup*>& ownHalf,
                              renderGroup* galaxy = nullptr);
// Groups the render-group thread has updated since the program started (benchmarks read it).
unsigned long renderGroupThreadUpdates();
// Ends and joins the thread, if it runs. Main thread; a later call of updateGroupsBesideThread starts it again.
void stopRenderGroupThread();

// The render lock around a system's loop over its children. While the render-group thread shares the systems with
// the main thread, the two take turns on it: the one that waits sleeps in the operating system rather than spinning
// through the other's whole loop. Otherwise it is taken as every render-lock holder takes it.
class ChildrenLock {
public:
    ChildrenLock();
    ~ChildrenLock();
    ChildrenLock(const ChildrenLock&) = delete;
    ChildrenLock& operator=(const ChildrenLock&) = delete;
};
