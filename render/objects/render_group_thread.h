// The render-group thread: with threaded graphics it updates the first half of the galaxy's systems while the main
// thread updates the second half. One persistent thread, parked between frames.
#pragma once
#include <vector>

class renderGroup;

// Hands `groups` to the thread (started on first use), runs `ownHalf` on the calling thread meanwhile and returns
// once both are done. The list is read by the thread only during this call. Main thread.
void updateGroupsBesideThread(const std::vector<renderGroup*>& groups, const std::vector<renderGroup*>& ownHalf);
// Ends and joins the thread, if it runs. Main thread; a later call of updateGroupsBesideThread starts it again.
void stopRenderGroupThread();
