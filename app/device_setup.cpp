// The steps the libraries above the shell run on each fresh engine device.
#include "app/device_setup.h"

#include <vector>

namespace {

// Filled by the registrations before any thread starts; read only afterwards.
std::vector<DeviceSetupStep>& setupSteps()
{
    static std::vector<DeviceSetupStep> steps;
    return steps;
}

}

void addDeviceSetupStep(const DeviceSetupStep step)
{
    setupSteps().push_back(step);
}

void runDeviceSetupSteps(irr::IrrlichtDevice* const device)
{
    if (!device)
        return;
    for (const DeviceSetupStep step : setupSteps())
        step(device);
}
