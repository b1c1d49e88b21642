// The galaxy view's side of the key actions: pause, the key zoom rate, the focus at the cursor and the
// sub-selection step, each in the least form the view offers today.
#include <atomic>

#include "app/session_state.h"
#include "controls/internal/key_unit_actions.h"
#include "controls/key_actions.h"
#include "render/view/selection.h"

namespace {
// Written by the zoom keys on the main thread; the view reads it each frame.
std::atomic<float> zoomRateOfKeys{0.f};
}

void togglePause()
{
    const double speed = gameSpeedFactor.load(std::memory_order_acquire);
    if (speed > 0) {
        pausedSpeedFactor.store(speed, std::memory_order_release);
        setGameSpeed(0);
    } else {
        setGameSpeed(pausedSpeedFactor.load(std::memory_order_acquire));
    }
}

void setKeyZoomRate(float rate) { zoomRateOfKeys.store(rate, std::memory_order_relaxed); }
float keyZoomRate() { return zoomRateOfKeys.load(std::memory_order_relaxed); }

void focusCameraAtCursor() { }

void cycleSelectionByKey()
{
    const unsigned count = getSelectedObjectCount();
    setSubSelection(count == 0 ? 0 : (getSubSelection() + 1) % count);
}
