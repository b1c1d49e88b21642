// The flag bits of universe objects and the kind numbers of their classes.
#pragma once

// Bits of an object's flag word (script enumeration `ObjectFlag`, except the internal objPendingHits). Bits 0x400 to
// 0x8000 have no use.
enum ObjectFlag : unsigned {
    objValid = 0x1,            // alive; cleared by destruction
    objQueueDestroy = 0x2,     // destroy at the next tick
    objImportant = 0x4,
    objRepeatQueue = 0x8,      // a finished build item is queued again
    objGlobalVisibility = 0x10, // visible to every empire
    objSilentDestroy = 0x20,   // destruction without notice
    objForceReparent = 0x40,   // the system tick moves the object to its parent; its AI handler waits meanwhile
    objPauseQueue = 0x80,      // the build queue does not advance
    objDbgFlag = 0x100,
    objPendingHits = 0x200,    // timed effects wait for the object's next tick (see pending_hits.h); not saved
    objUser00 = 0x10000,
    objUser01 = 0x20000,
    objUser02 = 0x40000,
    objUser03 = 0x80000,
    objUser04 = 0x100000,
    objUser05 = 0x200000,
    objUser06 = 0x400000,
    objUser07 = 0x800000,
    objSetting00 = 0x1000000,
    objSetting01 = 0x2000000,
    objSetting02 = 0x4000000,
    objSetting03 = 0x8000000,
    objSetting04 = 0x10000000,
    objSetting05 = 0x20000000,
    objSetting06 = 0x40000000,
    objSetting07 = 0x80000000,
};

// What `getKind` answers, by class.
enum ObjectKind : int {
    kindObject = 0,  // a plain object
    kindPlanet = 1,  // objHabitation
    kindStar = 2,    // objStar
    kindHulled = 3,  // objHulled: ships and stations
    kindOddity = 4,  // objOddity: comets and asteroids
    kindSystem = 5,  // solarSystem
    kindGalaxy = 6,  // objGalaxy
};
