// The statistics a design's script method computes for design screens and AI scripts: space taken and available,
// total costs and summed hints.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "foundation/named_registry.h"

class hull_list;

// Script type `HullStats`: counted; it starts with the one reference of whoever made it, and the last release
// deletes it. A snapshot: it does not follow later changes of the design. Its lists stay sorted by name.
class HullStats {
public:
    void addRef() { references.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    float spaceTaken = 0;
    float spaceTotal = 0;
    NamedRegistry<float> costs; // total cost by resource name
    NamedRegistry<float> hints; // summed hint by name

private:
    ~HullStats() = default;
    std::atomic<int> references{1};
};

// The statistics of a design (one reference for the caller): space by the hull's size, costs with the fighters a
// full-complement carrier brings, summed hints.
HullStats* computeHullStats(const hull_list& design);
