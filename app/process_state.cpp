// The process-wide settings with their values at program start.
#include "app/process_state.h"

#include "foundation/profiler.h"

ProcessOptions processOptions;

bool localeIsNotEnglish()
{
    return processOptions.currentLocale != "english";
}
