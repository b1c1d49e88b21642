// The graphics of universe objects: the factory steps the object makers call through the universe's graphics link.
#pragma once

// Installs the universe's view of graphics (start-up).
void installUniverseGraphicsLink();
