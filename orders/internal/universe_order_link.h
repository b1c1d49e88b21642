// The universe's view of AI handlers, construction items and the exploration search, as this library installs it.
#pragma once

class ExploreContext;
class solarSystem;

// The weight with which the best-system search scores a system for its context.
using ExploreWeight = float (*)(solarSystem* system, ExploreContext* context);

// Installs the link (the library's registration; tests between cases). `weight` answers the best-system search.
void installUniverseOrderLink(ExploreWeight weight = nullptr);
