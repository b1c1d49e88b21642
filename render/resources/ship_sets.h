// Ship sets: which model each ship of an empire shows, chosen by the ship's hull class, scale and design tags.
#pragma once
#include <memory>
#include <string>
#include <vector>

class generic_object;
class ModelRef;

class IShipSet {
public:
    virtual ~IShipSet() = default;
    // The model name for a ship ("ERROR" when no choice of the set applies). Any thread; the set does not change
    // while a session runs.
    virtual const std::wstring& getModel(const generic_object* object) const = 0;
};

// Loads the set file at `path` (its folder's materials.txt and models.txt first). Main thread, loading phase.
void loadShipSets(const std::string& path);
// Reads a set from text lines (the file's lines after trimming and comment removal); `name` is the file's name
// without extension. A set of that lower-cased name already loaded wins and the new one is dropped.
void loadShipSetLines(const std::wstring& name, const std::vector<std::wstring>& lines);
void unloadShipSets();

// The set of that name, compared without regard to ASCII case; without it the set "neumon", else the first set in
// name order; null only when no set is loaded.
const IShipSet* getShipSet(const std::wstring& name);
// The name of a loaded set drawn at random (rand15), empty when none is loaded.
std::wstring getRandomShipSetName();
// The interface icon a set file gave the model: its sprite bank ("<set file name>_shipset") and sprite number.
// False (both left alone) for a model no set file named. Any thread while the session runs.
bool findShipSetSprite(const ModelRef* model, std::wstring& bank, unsigned& index);
// Lets empires draw a random set (start-up).
void installShipSetLink();
