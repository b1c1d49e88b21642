// The heap settings for the software driver's per-frame scratch memory.
#include "render/internal/driver_memory.h"

#include <malloc.h>

bool keepDriverScratchMemory()
{
    // Either setting alone turns off the allocator's own adjustment of the other: both are set.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, int(DriverMemoryRules::largestFromHeap)) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, int(DriverMemoryRules::keptAtTop)) == 1;
    return mapped && trimmed;
}
