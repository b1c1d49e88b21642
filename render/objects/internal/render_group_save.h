// The record a system's render group adds to its system's save record: the remembered intelligence and the rings.
#pragma once
#include <cstdint>

class renderGroup;
class SaveFileWriter;
class SaveFileReader;

void saveRenderGroupState(SaveFileWriter& out, const renderGroup& group);
// Throws SaveFileError {4, "Unexpected EOF"} on a short record; what was read before stays.
void loadRenderGroupState(SaveFileReader& in, renderGroup& group);
// Reads and drops a record for a system whose graphics object is no render group.
void loadRenderGroupStateShort(SaveFileReader& in);
// Four 32-bit values into four places (any may be the same).
void readSaveQuad(SaveFileReader& in, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d);
