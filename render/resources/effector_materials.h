// The graphics side of the effector definitions' resource lookups: materials by name from the registry.
#pragma once

struct effector_gfx;
class EffectorResources;
namespace irr::video {
class SMaterial;
}

// The material lookups of the effector definitions, which the audio library's resource lookups pass materials on
// to (it installs the composed service).
const EffectorResources& effectorMaterialLookups();
// Main thread: the registry material an effector's graphics name (the registry's error material for a name it does
// not hold; null when the definition names none).
const irr::video::SMaterial* effectorMaterial(const effector_gfx& gfx);
