// What the whole-game test hooks read of the galaxy: a digest of its objects, the ships' flight, and a client's
// checks of everything it holds. Main thread, with system processing paused.
#pragma once
#include <string>

class generic_object;

void appendObjectDigest(const generic_object* galaxy, std::string& out);
void logShipFlight(const generic_object* galaxy, double gameTime);
// The planets and ships queued for a check (those the host answers for); how many.
unsigned requestObjectChecks(const generic_object* galaxy);
