// Reading the object-tree section of a save.
#pragma once

class generic_object;
class SaveFileReader;

// Reads one subtree: the object of the kind read (its parent the given one, or for a docked object the carrier's
// enclosing system or galaxy, and then docked in the carrier), then its children. The root call passes no parent
// and `docked` false and gets the galaxy. Structural errors throw SaveFileError 5 ("Object tree malformed",
// "Object not specified as child of galaxy or solar system", "System not specified as child of galaxy",
// "Galaxy specified as child"), short reads code 4. An object that fails before it is attached is destroyed;
// attached ones go with the tree. Fix-ups that need the whole tree are queued as post-load steps.
generic_object* readObjectTree(SaveFileReader& in, generic_object* parent, bool docked);
// The root call, in the form that loadGalaxy takes.
generic_object* readSavedObjectTree(SaveFileReader& in);
