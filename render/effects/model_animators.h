// Attaching a model's own animators (its streamers, static beams and engine glows) to a mesh node that shows it.
#pragma once

namespace irr::scene {
class ISceneNode;
}
class ModelRef;

// Main thread, under the render lock: the model's sources attach to the mesh node and the system animates it
// (the node takes a reference). Nothing for a model without a system.
void attachModelAnimators(const ModelRef* model, irr::scene::ISceneNode* node);
