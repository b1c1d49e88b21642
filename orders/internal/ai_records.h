// Reading handler records.
#pragma once

class ObjectAI;
class SaveFileReader;
class generic_object;

// Reads a handler record (its kind byte first) and installs the handler as the object's: null for the kind "no
// handler". A fleet record makes the object its fleet's commander. Throws SaveFileError 4 on a short file and
// {5, "Invalid AI Handler Type"} for an unknown kind.
ObjectAI* loadObjectAI(SaveFileReader& in, generic_object* object);
