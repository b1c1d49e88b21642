// The heap as the software OpenGL driver uses it while drawing.
#pragma once

#include <cstddef>

// What the heap is asked to keep once the program has a video device: blocks up to `largestFromHeap` come from the
// heap instead of a mapping of their own, and up to `keptAtTop` freed bytes at its top stay with the program.
struct DriverMemoryRules {
    static constexpr std::size_t largestFromHeap = std::size_t(32) << 20; // the allocator's upper limit
    static constexpr std::size_t keptAtTop = std::size_t(128) << 20;
};

// The software driver takes megabytes of scratch memory for each large draw call and frees them before the next
// frame (vertex data, shaded vertices, the binned scene). Left at the allocator's defaults, each such block was a
// fresh mapping, or the heap's freed top went back to the system, and every frame faulted all of those pages in
// again: with thousands of far icons in view that took more of the main thread than the drawing itself. Called
// once the device exists, from any thread; settings of the whole process. False when the allocator refused them.
bool keepDriverScratchMemory();
