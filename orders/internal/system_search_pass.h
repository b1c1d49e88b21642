// The search pass over the galaxy's systems, shared by the search thread and the single-threaded mode.
#pragma once

class solarSystem;
struct SysSearchRequest;

// Hands a request (with the pass's count) to the search thread's queue.
void submitSystemSearch(SysSearchRequest* request);
// Scores every system at once on the calling thread without locking (single-threaded mode), then finishes the
// request and drops the pass's count.
void runSystemSearchInline(SysSearchRequest* request);
// Calls the request's callback for one system and keeps the score when it is the best so far. The caller holds the
// system's lock (or runs single-threaded).
void scoreSystemFor(SysSearchRequest& request, solarSystem& system);
