// The number of logical processors this process may run on.
#pragma once

// The count of processors in the process's affinity mask; 0 when the mask cannot be read.
unsigned logicalProcessorCount();
