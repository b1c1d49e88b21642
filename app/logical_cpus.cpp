// Logical processors from the affinity mask, which honours taskset and container limits.
#include "app/internal/logical_cpus.h"

#include <sched.h>

unsigned logicalProcessorCount()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return 0;
    return unsigned(CPU_COUNT(&mask));
}
