// The registry of effect definitions by name, and the effect references of save files.
#pragma once
#include <string>
#include <vector>

class effect_handler;
class effect_generic;
class SaveFileReader;
class SaveFileWriter;
struct effect_data;

// Registers a new definition under its name; the registry owns it. Null, with nothing registered, when the name is
// taken. Loader thread only: lookups from other threads start once loading is done.
effect_generic* registerEffect(const std::wstring& name);
// Deletes every definition (session teardown, after the simulation stopped: no effect_data may outlive it).
void clearEffects();
// Any thread once loading is done: the registry is kept sorted, so lookups only read.
const effect_handler* findEffectByName(const std::wstring& name);
size_t effectCount();

// Save files name effects by their index in the registry's name order, and carry the names in that order.
int32_t effectSaveIndex(const effect_handler* effect);
std::vector<std::wstring> effectNamesInSaveOrder();
// The load driver hands over the file's list before the objects are read, and empties it when the load ends.
void setLoadEffectNames(std::vector<std::wstring> names);
void clearLoadEffectNames();

// An effect reference with its values: int32 index, then the 6 values as float32.
void writeEffectData(const effect_data& data, SaveFileWriter& out);
// Throws {4, "Unexpected EOF"}, {5, "Invalid saved effect index"} (an index outside the load's list) or
// {5, "Invalid saved effect handle"} (a saved name no longer registered).
effect_data readEffectData(SaveFileReader& in);
