// The design library's session state in one record: the scale limits of designs.
#pragma once
#include "design/internal/hull_limits.h"

struct DesignState {
    // Written by the loader thread (readHullScaleLimits) before any design of the game is built; read by every
    // design built afterwards.
    HullScaleLimits hullScaleLimits;
};
extern DesignState designState;
