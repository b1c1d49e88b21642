// The AI settings of a design, copied whole from its working layout and into every ship's handler.
#pragma once
#include <cstdint>

// AIStance: AIS_Engage 0, AIS_HoldPosition 1, AIS_HoldFire 2, AIS_Defend 3. DockingMode: DM_Never 0,
// DM_Contested 1, DM_Clear 2. CarrierMode flags: CM_None 0, CM_FullComplement 2, CM_Replenish 4.
struct DesignSettings {
    float targetScaleMin = 0, targetScaleMax = 0;
    bool targetScaleEnabled = false, targetScaleExclusive = false;
    float targetDamageMin = 0, targetDamageMax = 0;
    bool targetDamageEnabled = false, targetDamageExclusive = false;
    float engagementRange = -1.0f;
    float defendRange = -1.0f;
    int32_t defaultStance = 0;
    bool orbits = true;
    bool unnamedFlag = true; // read by nothing; carried, saved and loaded with the others
    bool allowShipTargets = true, allowPlanetTargets = true;
    bool depositMobile = false, depositPlanets = true, depositStations = true;
    bool multiTarget = true;
    bool allowFetch = false, allowDeposit = true, allowSupply = true;
    uint8_t dockMode = 0;
    bool dockMobile = true, dockPlanets = true, dockImmobile = true;
    uint8_t carrierMode = 0;
    bool operator==(const DesignSettings&) const = default;
};
