// What empires ask of the ship sets, which the graphics library loads.
#pragma once
#include <string>

#include "foundation/upward_link.h"

class ShipSetLink {
public:
    virtual ~ShipSetLink() = default;
    // The name of a randomly chosen loaded ship set; empty when none is loaded.
    virtual std::wstring randomShipSetName() const { return {}; }
};
// The graphics library installs it; until then an empire asking for a random set gets none.
extern UpwardLink<ShipSetLink> shipSetLink;
