// The post-load queue of fix-ups, and the scope that keeps one load's queue and lists from reaching the next.
#include "foundation/post_object_tree.h"

#include "foundation/save_encodings.h"

#include <deque>

namespace {

// The loading thread alone touches it.
std::deque<std::unique_ptr<PostObjectTreeStep>> postLoadSteps;

}

void addPostLoadStep(std::unique_ptr<PostObjectTreeStep> step)
{
    if (step)
        postLoadSteps.push_back(std::move(step));
}

void runPostLoadSteps()
{
    while (!postLoadSteps.empty()) {
        // Taken off the queue before it runs: a step that throws is still deleted, and never runs twice.
        const std::unique_ptr<PostObjectTreeStep> step = std::move(postLoadSteps.front());
        postLoadSteps.pop_front();
        step->run();
    }
    postLoadSteps.shrink_to_fit();
}

void clearPostLoadSteps()
{
    postLoadSteps.clear();
    postLoadSteps.shrink_to_fit();
}

size_t postLoadStepCount()
{
    return postLoadSteps.size();
}

SaveLoadScope::SaveLoadScope()
{
    clearPostLoadSteps();
    clearLoadCommonStrings();
}

SaveLoadScope::~SaveLoadScope()
{
    clearPostLoadSteps();
    clearLoadCommonStrings();
}
