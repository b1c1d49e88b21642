// The primitive encodings every save section is made of: strings, compact integers, saved bytes, float groups,
// vectors and common-string references. All run on the save or load driver's thread.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include <vector3d.h>

class SaveFileReader;
class SaveFileWriter;

// Wide string: a 16-bit count of UTF-16 code units (longer texts keep their first 65535 units), then nothing for
// an empty text, else a flag byte (1 when a unit is above 255) and the units as 2 bytes each, or as 1 byte each
// when the text is Latin-1.
void writeSaveString(const std::wstring& text, SaveFileWriter& out);
// Replaces `text`. A short read throws {4, "Unexpected EOF"}; any non-zero flag means 2-byte units.
void readSaveString(std::wstring& text, SaveFileReader& in);

// Narrow string: a 16-bit byte count (longer texts keep their first 65535 bytes), then the bytes unchanged.
void writeSaveStringNarrow(const std::string& text, SaveFileWriter& out);
void readSaveStringNarrow(std::string& text, SaveFileReader& in);

// Compact integer: a flag byte with bit i set when byte i of the value is non-zero, then those bytes, low first
// (1 to 5 bytes in all). The reader ignores flag bits 4 to 7.
void writeCompactInt(uint32_t value, SaveFileWriter& out);
void readCompactInt(uint32_t& value, SaveFileReader& in);

// Saved byte: always written as 1 byte; files older than version 12 stored it in 4, of which the first counts.
void writeSaveByte(uint8_t value, SaveFileWriter& out);
uint8_t readSaveByte(SaveFileReader& in);

// Float groups: a mask byte with bit i set when float i is unequal to 0 (NaN counts, minus zero does not), then
// those floats. The reader sets the others to 0. The caller fixes the order of the values and of the places.
void writeFloats4(const std::array<float, 4>& values, SaveFileWriter& out);
void readFloats4(const std::array<float*, 4>& places, SaveFileReader& in);
void writeFloats8(const std::array<float, 8>& values, SaveFileWriter& out);
void readFloats8(const std::array<float*, 8>& places, SaveFileReader& in);

// Vector: x, y, z as three 32-bit floats in one block. The values are as stored: a loader that uses them as a
// position checks them itself.
void writeVector(const irr::core::vector3df& v, SaveFileWriter& out);
irr::core::vector3df readVector(SaveFileReader& in);

// Common-string reference: the text's index in the common-string table, as a compact integer. Throws
// {5, "Invalid Common String reference"} when the text was never interned. No text may be interned between
// writing the table's section and the last reference, or the indices would not match the section.
void writeCommonStringRef(const std::wstring& text, SaveFileWriter& out);
// The interned text of the index read, through the load's common-string list; an index past its end throws
// {5, "Invalid Common String reference"}. The result is shared and never freed.
const std::wstring* readCommonStringRef(SaveFileReader& in);

// The load's common-string list: the load driver appends the interned text of every entry of the file's
// common-string section in file order, and empties the list when the load ends (see SaveLoadScope).
void addLoadCommonString(const std::wstring* interned);
size_t loadCommonStringCount();
void clearLoadCommonStrings();
