// The four formations.
#pragma once
#include "orders/fleet_formation.h"

// Rows of `columns` places across the direction of travel, each row one spacing further behind; the commander
// takes the first place.
class wall_formation : public fleet_formation {
public:
    wall_formation() : fleet_formation(4.f, 4.f) {}
    int getType() const override { return FF_Wall; }
    bool offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                  irr::core::vector3df& offset) const override;

private:
    void arrange(unsigned count) override;

    unsigned columns = 1;
};

// A block `side` places across, deep and high, the commander taking the first place.
class box_formation : public fleet_formation {
public:
    box_formation() : fleet_formation(5.f, 5.f) {}
    int getType() const override { return FF_Box; }
    bool offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                  irr::core::vector3df& offset) const override;

private:
    void arrange(unsigned count) override;

    unsigned side = 1;
};

// Rings around the commander in the horizontal plane; further rings and layers above and below for large fleets.
// A ring holds at most 360 / step members, so no two share a place.
class escort_formation : public fleet_formation {
public:
    escort_formation() : fleet_formation(5.f, 5.f) {}
    int getType() const override { return FF_Escort; }
    bool offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                  irr::core::vector3df& offset) const override;

private:
    void arrange(unsigned count) override;
    void useOneRing(unsigned count);

    float ringStep = 15.f;
    unsigned grid = 1, angleStep = 30, perRing = 1;
};

// Groups one spacing further behind and two places wider each, in ever more layers; places members before any
// count is known.
class wedge_formation : public fleet_formation {
public:
    wedge_formation() : fleet_formation(5.f, 5.f) {}
    int getType() const override { return FF_Wedge; }
    bool offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                  irr::core::vector3df& offset) const override;
};
