// Reading a mover record of the save file (each mover writes its own through `MoveHandler::save`).
#pragma once
#include <memory>

class MoveHandler;
class SaveFileReader;

// The object loader calls it where the object record says a mover follows. Returns the mover, or null for a kind
// that has none. Targets and orbit centres whose objects are not loaded yet are resolved by post-load steps,
// queued only once the whole record has been read. Throws SaveFileError {4, "Unexpected EOF"} on a short record,
// {5, "Invalid mobile mover state"} on a bad mode byte (or movers nested past any sensible depth) and
// {5, "Invalid Orbit Type"} on a bad orbit type of an old record; the mover being read is freed first.
std::unique_ptr<MoveHandler> readMover(SaveFileReader& in);
