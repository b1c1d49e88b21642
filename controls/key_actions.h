// The named key actions: the registry by name and the actions' rules that can be checked on their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/game_speed.h"

struct NativeKeyAction;

// The number of rows in the action table; the table does not compile with any other number of rows.
constexpr std::size_t keyActionCount = 39;

// Registers the actions in their fixed order (once; later calls only reload nothing), then binds the keys
// from controls.cfg or the defaults. Main thread, at start-up, after the console exists.
void initKeyActions();
// Adds an action; the record lives until the program ends. A name registered twice keeps its first record.
const NativeKeyAction* registerKeyAction(const std::wstring& name, bool (*function)(uint8_t flags));
// Exact, case-sensitive; null when no action has the name.
const NativeKeyAction* findKeyAction(const std::wstring& name);
// The registered names in registration order.
const std::vector<std::wstring>& keyActionNames();

// One speed step from `speed`; Shift jumps to the end. The result is not yet clamped.
double slowerSpeed(double speed, bool shift);
double fasterSpeed(double speed, bool shift);

// A rate action: the press sets the field to `value`; the release clears it only while it still holds `value`.
void applyRateKey(float& field, float value, uint8_t flags);

// The first free "ScreenShotNNNN.png" (from 0001) in `folder` (ending in '/'), or empty when all 9999 are taken.
std::string nextScreenshotPath(const std::string& folder);
