// The hooks run on each new engine device.
#include "app/device_hooks.h"

#include <algorithm>
#include <vector>

namespace {

// Filled at registration, read afterwards: no lock, as with the upward links.
std::vector<DeviceHook>& hooks()
{
    static std::vector<DeviceHook> added;
    return added;
}

}

void addDeviceHook(DeviceHook hook)
{
    std::vector<DeviceHook>& list = hooks();
    if (hook && std::find(list.begin(), list.end(), hook) == list.end())
        list.push_back(hook);
}

void runDeviceHooks(irr::IrrlichtDevice* device)
{
    if (!device)
        return;
    for (DeviceHook hook : hooks())
        hook(device);
}
