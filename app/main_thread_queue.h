// Work that must run on the main thread, asked for from any thread (a client script on the GUI worker closing the
// device or opening a menu). Run by the frame loop between frames, in the order asked.
#pragma once
#include <functional>

void queueForMainThread(std::function<void()> work);
// The main thread: runs what is queued (work queued meanwhile waits for the next call).
void runMainThreadQueue();
// Runs the work at once on the main thread (or before any frame loop named one), else queues it: for changes of
// main-thread state (the orbit camera) asked for by the GUI worker's scripts.
void runOnMainThread(std::function<void()> work);
// The frame loop's thread names itself the main thread.
void noteMainThread();
// True on the main thread, and on any thread before a frame loop named one.
bool isMainThread();

// Drops what is queued (the session's end).
void clearMainThreadQueue();
