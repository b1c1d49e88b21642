// The graphics side of the effector definitions' resource lookups: materials by name from the registry.
#pragma once

// At registration, before the audio library wraps it with its sound lookups.
void installEffectorMaterials();
