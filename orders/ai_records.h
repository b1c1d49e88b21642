// Reading handler records.
#pragma once

class ObjectAI;
class SaveFileReader;
class generic_object;

// Reads a handler record (its kind byte first) and installs the handler as the object's: null for the kind "no
// handler". Throws SaveFileError 4 on a short file and {5, "Invalid AI Handler Type"} for an unknown kind (fleet
// records come with fleets).
ObjectAI* loadObjectAI(SaveFileReader& in, generic_object* object);
