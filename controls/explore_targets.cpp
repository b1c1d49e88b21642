// The exploring key action's choice of systems.
#include "controls/internal/explore_targets.h"

#include <algorithm>

// Weighs systems by the inverse of their squared distance, with zero where presence exceeds one
// half, then ranks the weights and deals the best targets out in order to the eligible entries.
float exploreWeight(float presence, float distanceSquared)
{
    if (presence > 0.5f)
        return 0;
    // A ship sitting on the system's centre must not divide by zero.
    return 1e25f / std::max(distanceSquared, 1e-6f);
}

std::vector<ExploreCandidate> bestExploreTargets(const std::vector<ExploreCandidate>& systems, unsigned count)
{
    std::vector<ExploreCandidate> kept;
    for (const ExploreCandidate& candidate : systems)
        if (candidate.weight > 0.1f)
            kept.push_back(candidate);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ExploreCandidate& a, const ExploreCandidate& b) { return a.weight > b.weight; });
    if (kept.size() > count)
        kept.resize(count);
    return kept;
}

// An eligible entry takes the next target's index and the others keep -1: {true, false, true} with
// two targets gives {0, -1, 1}. A weight of zero or less ends the dealing.
std::vector<int> assignExploreTargets(const std::vector<bool>& eligible, const std::vector<ExploreCandidate>& targets)
{
    std::vector<int> assigned(eligible.size(), -1);
    size_t cursor = 0;
    for (size_t i = 0; i < eligible.size() && cursor < targets.size(); ++i) {
        if (!eligible[i])
            continue;
        if (!(targets[cursor].weight > 0))
            break;
        assigned[i] = int(cursor++);
    }
    return assigned;
}
