// The events an effect can handle, as bits: an effect's mask says which its text names, and a subsystem
// definition's the union of its effects' masks.
#pragma once
#include <cstdint>

enum EffectEventBit : uint16_t {
    EFB_OnActive = 0x1,
    EFB_OnDeactive = 0x2,
    EFB_OnConstruct = 0x4,
    EFB_OnDestruct = 0x8,
    EFB_Once = 0x10,
    EFB_Tick = 0x20,
    EFB_OnGlobalDamage = 0x40,
    EFB_OnDamage = 0x80,
    EFB_OnOwnerChange = 0x100,
};
