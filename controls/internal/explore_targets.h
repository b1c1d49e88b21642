// The choice of systems for the exploring key action: weights, the best few, and which ship takes which.
#pragma once
#include <vector>

class solarSystem;

struct ExploreCandidate {
    solarSystem* system = nullptr;
    float weight = 0;
};

// 0 for a system the empire has a presence in (explored), else nearer systems weigh more.
float exploreWeight(float presence, float distanceSquared);
// At most `count` systems weighing above 0.1, best first (equal weights keep the systems' order).
std::vector<ExploreCandidate> bestExploreTargets(const std::vector<ExploreCandidate>& systems, unsigned count);
// For each selected object in order: the index into `targets` it goes to, or -1. Only eligible objects take a
// target, each the next one; the walk stops at a target weighing 0 or when the targets are used up.
std::vector<int> assignExploreTargets(const std::vector<bool>& eligible, const std::vector<ExploreCandidate>& targets);
