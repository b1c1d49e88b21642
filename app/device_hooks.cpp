// The steps run on each new engine device.
#include "app/device_hooks.h"

#include <algorithm>
#include <vector>

namespace {

// Filled by the registrations at start-up and read when a device is made, both on the main thread.
std::vector<DeviceCreatedHook>& deviceHooks()
{
    static std::vector<DeviceCreatedHook> hooks;
    return hooks;
}

} // namespace

void addDeviceCreatedHook(const DeviceCreatedHook hook)
{
    std::vector<DeviceCreatedHook>& hooks = deviceHooks();
    if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end())
        hooks.push_back(hook);
}

void runDeviceCreatedHooks(irr::IrrlichtDevice* const device)
{
    if (!device)
        return;
    for (const DeviceCreatedHook hook : deviceHooks())
        hook(device);
}
