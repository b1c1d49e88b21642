// The distant-galaxy backdrop: faint far galaxies all around the play area, drawn behind the scene.
#pragma once

namespace irr::scene {
class ISceneManager;
class ISceneNode;
}

// With bDisplayBackground on, adds an empty node under the scene's root holding 250 billboards of far galaxies;
// otherwise adds nothing and returns null. The scene owns the node; the session removes it at its end. Main thread.
irr::scene::ISceneNode* createDistantGalaxies(irr::scene::ISceneManager* scene);
