// The shared element id counter.
#include "gui/gui_element_ids.h"

#include <atomic>

namespace {
std::atomic<int> nextGuiElementId{1000};
}

int takeGuiElementId() { return nextGuiElementId.fetch_add(1, std::memory_order_relaxed); }
