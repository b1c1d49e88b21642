// The game speed and the pause state. The two values change together under one small lock, so a pause from the
// GUI worker and a key press on the main thread cannot interleave into a remembered speed of 0.
#include "app/game_speed.h"

#include <irrlicht/irrlicht.h>

#include <cmath>
#include <mutex>

#include "app/app_state.h"
#include "app/process_state.h"
#include "app/session_state.h"

namespace {

std::mutex speedLock;

// The caller holds speedLock.
void applySpeed(double speed)
{
    appState.gameSpeedFactor.store(speed, std::memory_order_release);
    if (appState.engineDevice)
        appState.engineDevice->getTimer()->setSpeed(float(speed));
}

} // namespace

void setGameSpeed(double speed)
{
    const double clamped = std::isnan(speed) || speed >= 10.0 ? 10.0 : speed < 0 ? 0.0 : speed;
    std::lock_guard hold(speedLock);
    applySpeed(clamped);
}

void setGamePaused(bool paused)
{
    std::lock_guard hold(speedLock);
    const double speed = appState.gameSpeedFactor.load(std::memory_order_acquire);
    if (paused) {
        if (speed > 0) // a second pause must not remember the paused speed
            appState.pausedSpeedFactor.store(speed, std::memory_order_release);
        applySpeed(0);
    } else {
        applySpeed(appState.pausedSpeedFactor.load(std::memory_order_acquire));
    }
}

void toggleGamePause()
{
    std::lock_guard hold(speedLock);
    const double speed = appState.gameSpeedFactor.load(std::memory_order_acquire);
    if (speed <= 0) {
        applySpeed(appState.pausedSpeedFactor.load(std::memory_order_acquire));
    } else {
        appState.pausedSpeedFactor.store(speed, std::memory_order_release);
        applySpeed(0);
    }
}

double gameSpeed() { return appState.gameSpeedFactor.load(std::memory_order_acquire); }

double realGameSpeed()
{
    const double announced = appState.realSpeedFactor.load(std::memory_order_acquire);
    return announced >= -0.5 ? announced : gameSpeed();
}
