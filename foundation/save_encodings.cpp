// The primitive save encodings, byte for byte, and the load's common-string list.
#include "foundation/save_encodings.h"

#include "foundation/common_strings.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"

#include <algorithm>
#include <vector>

namespace {

// The largest count the 16-bit prefix can hold. Both string writers cut to it before the cast,
// since 65536 units would otherwise wrap to a count of 0 with the units still following.
constexpr size_t maxSaveStringUnits = 0xFFFF;

// Filled by the load driver, read by readCommonStringRef; the loading thread alone touches it.
std::vector<const std::wstring*> loadCommonStrings;

bool isLatin1(std::wstring_view text)
{
    // The cast makes a negative value of a signed wchar_t compare as a huge number, so it fails
    // the test. Empty text passes and takes the byte-wise path.
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return uint32_t(c) <= 0xFF; });
}

// Most saved texts are plain names: they go out byte by byte, with no converted copy made.
void writeLatin1Units(std::wstring_view text, SaveFileWriter& out)
{
    out.write(uint16_t(text.size()));
    if (text.empty())
        return;
    out.write(uint8_t(0));
    for (wchar_t c : text)
        out.write(uint8_t(c));
}

void writeUtf16Units(std::u16string_view units, SaveFileWriter& out)
{
    out.write(uint16_t(units.size()));
    if (units.empty())
        return;
    // Tested again after the cut: a text of 65535 plain letters and then one U+0100 is not Latin-1
    // as a whole, but the units kept are, so they go out with flag 0.
    const bool wide = std::any_of(units.begin(), units.end(), [](char16_t u) { return u > 0xFF; });
    out.write(uint8_t(wide ? 1 : 0));
    if (wide) {
        out.write(units.data(), units.size() * sizeof(char16_t));
    } else {
        for (char16_t u : units)
            out.write(uint8_t(u));
    }
}

// Fills the text through a small stack chunk, with no second full-size buffer. The bytes are
// unsigned so that 0xE9 widens to 233, not to a negative character. A short read throws and leaves
// the part already appended in the text.
void readLatin1Units(std::wstring& text, size_t count, SaveFileReader& in)
{
    text.clear();
    text.reserve(count);
    unsigned char chunk[512];
    while (count > 0) {
        const size_t n = std::min(count, sizeof chunk);
        in.readExact(chunk, n);
        text.append(chunk, chunk + n);
        count -= n;
    }
}

// The mask has one bit per float, so N can be at most 8. The floats are packed behind a byte kept
// free for the mask: {0, 1.5, 0, 2} sets bits 1 and 3, giving mask 10 and 1 + 4 + 4 = 9 bytes.
template <size_t N>
void writeFloatGroup(const std::array<float, N>& values, SaveFileWriter& out)
{
    unsigned char bytes[1 + 4 * N];
    size_t used = 1;
    uint8_t mask = 0;
    for (size_t i = 0; i < N; ++i) {
        if (values[i] != 0.0f) { // a NaN is unequal to everything, so it is kept; -0 is dropped
            mask |= uint8_t(1u << i);
            std::memcpy(bytes + used, &values[i], 4);
            used += 4;
        }
    }
    bytes[0] = mask;
    out.write(bytes, used);
}

template <size_t N>
void readFloatGroup(const std::array<float*, N>& places, SaveFileReader& in)
{
    const uint8_t mask = in.read<uint8_t>();
    // Places are filled in order as the floats arrive, so a short read throws with the earlier
    // ones already overwritten.
    for (size_t i = 0; i < N; ++i)
        *places[i] = (mask >> i) & 1 ? in.read<float>() : 0.0f;
}

}

void writeSaveString(const std::wstring& text, SaveFileWriter& out)
{
    if (isLatin1(text)) {
        // Here each character is one unit, so cutting the wide text directly keeps the same units
        // as cutting after a conversion.
        writeLatin1Units(std::wstring_view(text).substr(0, maxSaveStringUnits), out);
        return;
    }
    const std::u16string units = toUtf16(text);
    writeUtf16Units(std::u16string_view(units).substr(0, maxSaveStringUnits), out);
}

void readSaveString(std::wstring& text, SaveFileReader& in)
{
    const size_t count = in.read<uint16_t>();
    if (count == 0) {
        text.clear();
        return;
    }
    if (in.read<uint8_t>() == 0) {
        // Checked before the reader reserves room, so a count larger than the rest of the file
        // throws first.
        in.requireBytes(count);
        readLatin1Units(text, count, in);
        return;
    }
    in.requireBytes(count * sizeof(char16_t));
    std::u16string units(count, u'\0');
    in.readExact(units.data(), count * sizeof(char16_t));
    text = fromUtf16(units);
}

void writeSaveStringNarrow(const std::string& text, SaveFileWriter& out)
{
    const size_t count = std::min(text.size(), maxSaveStringUnits);
    out.write(uint16_t(count));
    out.write(text.data(), count);
}

void readSaveStringNarrow(std::string& text, SaveFileReader& in)
{
    const size_t count = in.read<uint16_t>();
    in.requireBytes(count);
    text.resize(count);
    in.readExact(text.data(), count);
}

// Zero bytes are skipped wherever they stand: 0x00010002 has bytes 0 and 2 set, so the flags are 5
// and the output is 05 02 01. The value 0 is a single 0 byte.
void writeCompactInt(uint32_t value, SaveFileWriter& out)
{
    unsigned char bytes[5];
    size_t used = 1;
    uint8_t flags = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const uint8_t b = uint8_t(value >> (8 * i));
        if (b != 0) {
            flags |= uint8_t(1u << i);
            bytes[used++] = b;
        }
    }
    bytes[0] = flags;
    out.write(bytes, used);
}

void readCompactInt(uint32_t& value, SaveFileReader& in)
{
    const uint8_t flags = in.read<uint8_t>();
    uint32_t v = 0;
    for (unsigned i = 0; i < 4; ++i)
        if ((flags >> i) & 1)
            v |= uint32_t(in.read<uint8_t>()) << (8 * i);
    // Assigned only after every byte has arrived, so a throw leaves the caller's value as it was.
    value = v;
}

void writeSaveByte(uint8_t value, SaveFileWriter& out)
{
    out.write(value);
}

uint8_t readSaveByte(SaveFileReader& in)
{
    if (in.version() >= 12)
        return in.read<uint8_t>();
    return uint8_t(in.read<uint32_t>()); // the old 4-byte form: its first byte is the low one
}

void writeFloats4(const std::array<float, 4>& values, SaveFileWriter& out)
{
    writeFloatGroup(values, out);
}

void readFloats4(const std::array<float*, 4>& places, SaveFileReader& in)
{
    readFloatGroup(places, in);
}

void writeFloats8(const std::array<float, 8>& values, SaveFileWriter& out)
{
    writeFloatGroup(values, out);
}

void readFloats8(const std::array<float*, 8>& places, SaveFileReader& in)
{
    readFloatGroup(places, in);
}

void writeVector(const irr::core::vector3df& v, SaveFileWriter& out)
{
    const float xyz[3] = {v.X, v.Y, v.Z};
    out.write(xyz, sizeof xyz);
}

irr::core::vector3df readVector(SaveFileReader& in)
{
    float xyz[3];
    in.readExact(xyz, sizeof xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

void writeCommonStringRef(const std::wstring& text, SaveFileWriter& out)
{
    const int32_t index = findCommonString(text);
    // Tested before the cast, which would turn a negative index into a large valid-looking one.
    if (index < 0)
        throw SaveFileError(5, "Invalid Common String reference");
    writeCompactInt(uint32_t(index), out);
}

const std::wstring* readCommonStringRef(SaveFileReader& in)
{
    uint32_t index;
    readCompactInt(index, in);
    // The index is unsigned, so this one test covers every bad value, and an empty list refuses
    // them all.
    if (index >= loadCommonStrings.size())
        throw SaveFileError(5, "Invalid Common String reference");
    return loadCommonStrings[index];
}

void addLoadCommonString(const std::wstring* interned)
{
    // The position in the list is the index that references use, so a skipped or repeated entry
    // would shift all later ones. Only the pointer is kept.
    loadCommonStrings.push_back(interned);
}

size_t loadCommonStringCount()
{
    return loadCommonStrings.size();
}

void clearLoadCommonStrings()
{
    loadCommonStrings.clear();
    // clear() alone keeps the capacity; this asks for the memory back between loads.
    loadCommonStrings.shrink_to_fit();
}
