// Steps the object makers share.
#pragma once

class generic_object;
class solarSystem;

// While the game runs, a host tells its peers of the new object.
void announceCreation(generic_object* object);
// The system grows to `radius` when that is larger; its render group follows.
void growSystem(solarSystem& system, float radius);
