// Object-creation records.
#include "universe/object_creation.h"

void writeObjectCreation(generic_object&, const CreationSink&, BitStream&) {}
void sendGalaxy(const CreationSink&) {}
bool readObjectCreation(BitStream&) { return false; }
