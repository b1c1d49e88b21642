// The orders library's side of the empires' fleets.
#pragma once

// Makes the empires' fleet link this library's (the library's registration).
void installEmpireFleetLink();
