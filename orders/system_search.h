// The best-system search thread: scripts' searches over the galaxy's systems run on it in the background.
#pragma once

// Starts the search thread (game start, main thread), stopping and joining the one before. The thread scores the
// systems of `currentGalaxy`; searches that scripts start before it runs wait in its queue.
void launchSystemSearch();
// Stops the search thread and waits for it to end, then finishes every search still queued without a result.
// Safe while the caller holds system locks: the thread gives up a lock it waits for once it is told to stop. Call
// before the galaxy and the script modules go (session teardown, also of a session that failed to start).
void stopSystemSearch();
