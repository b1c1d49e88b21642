// The post-load queue: fix-ups that loaders queue while the object tree is read (a saved UID to resolve, a target
// to re-attach) and that run once the whole tree stands.
#pragma once
#include <memory>

// One deferred fix-up. The queue owns it and deletes it right after its run.
class PostObjectTreeStep {
public:
    virtual void run() = 0;
    virtual ~PostObjectTreeStep() = default;
};

// Appends a step. The loading thread only: the queue is not locked.
void addPostLoadStep(std::unique_ptr<PostObjectTreeStep> step);
// Runs every queued step in the order queued, deleting each right after its run (also when it throws), and
// leaves the queue empty. A step that throws passes its exception on; the steps after it stay queued until the
// load's SaveLoadScope (or clearPostLoadSteps) discards them.
void runPostLoadSteps();
// Empties the queue without running anything.
void clearPostLoadSteps();
size_t postLoadStepCount();

// Everything a load queues or lists belongs to that load alone. The load driver holds one of these for the whole
// load: it starts from an empty post-load queue and common-string list and empties both when the load ends,
// succeeded or failed, so fix-ups left by a failed load can never run against a later one.
class SaveLoadScope {
public:
    SaveLoadScope();
    ~SaveLoadScope();
    SaveLoadScope(const SaveLoadScope&) = delete;
    SaveLoadScope& operator=(const SaveLoadScope&) = delete;
};
