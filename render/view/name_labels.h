// Names drawn beside points on a map (systems in the galaxy, planets in a system's map): which of them show, so that
// no name is drawn over another. Pure: the callers measure and place, this only chooses; allocates nothing.
#pragma once
#include <irrlicht/rect.h>

#include <cstddef>

struct NameLabel {
    irr::core::recti box; // where the text would be drawn, in screen pixels
    int rank = 0;         // a higher rank keeps its place first (the player's own before others' before nobody's)
    float distance = 0;   // among equal ranks the nearer comes first
    unsigned key = 0;     // among equals the lower key first, so that the choice does not flicker between frames
    bool shown = false;   // the result
};

// Sorts the labels into the order they are offered in (rank falling, then distance, then key) and marks shown each
// one whose box, grown by `gap` pixels on every side, meets no box shown before it. Empty boxes never show. Returns
// the number shown.
size_t thinOutLabels(NameLabel* labels, size_t count, int gap);
