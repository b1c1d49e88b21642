// Object records and subtrees read from bytes laid out by hand, field by field, never by the program's own
// writer: a misreading the writer shares with the reader (a field order, a version branch, a width) shows here.
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/save_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/object_flags.h"
#include "universe/internal/object_tree_load.h"
#include "universe/oddity.h"
#include "universe/star.h"

using namespace qvtest;

namespace {

constexpr uint32_t recordUID = 70000;

// A little-endian byte string built one field at a time.
struct Bytes {
    std::string data;

    template <class T>
    Bytes& raw(T value)
    {
        char at[sizeof(T)];
        std::memcpy(at, &value, sizeof(T));
        data.append(at, sizeof(T));
        return *this;
    }
    Bytes& u8(uint8_t v) { return raw(v); }
    Bytes& u16(uint16_t v) { return raw(v); }
    Bytes& u32(uint32_t v) { return raw(v); }
    Bytes& f32(float v) { return raw(v); }
    Bytes& f64(double v) { return raw(v); }
    // Compact integer: a mask byte of the non-zero bytes, then those bytes, low first.
    Bytes& compact(uint32_t v)
    {
        uint8_t mask = 0;
        for (int i = 0; i < 4; ++i)
            if ((v >> (8 * i)) & 0xFF)
                mask |= uint8_t(1 << i);
        u8(mask);
        for (int i = 0; i < 4; ++i)
            if (mask & (1 << i))
                u8(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& add(const Bytes& more)
    {
        data += more.data;
        return *this;
    }
};

// What follows the presence flags up to the class's own part: the optional fields a case wants.
struct RecordCase {
    const char* name;
    int32_t version;
    uint16_t presence;
    Bytes optional;     // high flags, owner byte, timed-effect count: as the case's version lays them out
    float positionX;    // written in the float group of 8
    int ownerID;        // expected: 1, 255 (no owner) or -1 (the placeholder)
    unsigned flagsSet;  // expected set among objImportant and objUser00
    float expectedX;
};

// One oddity's subtree: kind, common record, own part, and (before version 8) a child count.
Bytes odditySubtree(const RecordCase& c)
{
    Bytes b;
    b.compact(4).compact(recordUID).u16(0); // kind, UID, empty name
    if (c.version < 8) {
        b.f32(2).f64(5).f64(0).f32(0); // radius, base mass, an ignored value, position z
        b.u8(c.positionX != 0 ? 0x01 : 0x00);
        if (c.positionX != 0)
            b.f32(c.positionX);
        b.u8(0); // cargo used, cargo capacity, an ignored value, bay capacity: all 0
    } else {
        b.f32(2).f64(5);
        b.u8(c.positionX != 0 ? 0x01 : 0x00);
        if (c.positionX != 0)
            b.f32(c.positionX);
        b.u8(0); // position z, cargo used, cargo capacity, bay capacity: all 0
    }
    if (c.version < 43)
        b.u8(uint8_t(c.presence));
    else
        b.u16(c.presence);
    b.add(c.optional);
    if (c.version >= 28)
        b.raw(int32_t(0)); // the oddity's kind; older records take it from the name
    if (c.version < 8)
        b.u16(0); // every kind carried a child count
    return b;
}

class RecordBytes : public ObjectLinksTest {
protected:
    // A save file: magic, version, (from version 11) a description of two empty texts, then `body`.
    void writeSave(int32_t version, const Bytes& body)
    {
        Bytes file;
        file.data = "$qvs";
        file.raw(version);
        if (version >= 11)
            file.u16(0).u16(0);
        file.add(body);
        writeFileBytes(home.path() / "bytes.qvs", file.data);
    }
    std::unique_ptr<SaveFileReader> open()
    {
        auto in = std::make_unique<SaveFileReader>((home.path() / "bytes.qvs").string());
        in->readDescription();
        return in;
    }

    TempHome home;
};

const RecordCase recordCases[] = {
    {"no owner writes no owner byte", 52, 0x0000, {}, 0, 255, 0, 0},
    {"a listed owner", 52, 0x0020, Bytes().u8(1), 0, 1, 0, 0},
    {"an owner no empire has is the placeholder", 52, 0x0020, Bytes().u8(7), 0, -1, 0, 0},
    {"high flags follow the presence word", 52, 0x0210, Bytes().u16(0x0001), 0, 255, objImportant | objUser00, 0},
    {"version 42 has a one-byte presence and always a timed-effect count", 42, 0x0010, Bytes().u16(0), 0, 255,
     objImportant, 0},
    {"version 40 has a timed-effect count without the flag", 40, 0x0000, Bytes().u16(0), 0, 255, 0, 0},
    {"version 45 has none without the flag", 45, 0x0000, {}, 0, 255, 0, 0},
    {"before version 12 the owner byte takes four", 11, 0x0020, Bytes().u32(1), 0, 1, 0, 0},
    {"version 7: old shape, no description, a child count", 7, 0x0020, Bytes().u32(1), 0, 1, 0, 0},
    {"an infinite position reads 0.1", 52, 0x0000, {}, INFINITY, 255, 0, 0.1f},
    {"a position beyond 1e32 reads 0.1", 52, 0x0000, {}, 3e33f, 255, 0, 0.1f},
    {"a plain position stays", 52, 0x0000, {}, 250, 255, 0, 250},
};

TEST_F(RecordBytes, EachVersionsLayoutReadsToItsLastByte)
{
    for (const RecordCase& c : recordCases) {
        SCOPED_TRACE(c.name);
        writeSave(c.version, odditySubtree(c));
        auto in = open();
        generic_object* read = readObjectTree(*in, system(0), false);
        ASSERT_NE(dynamic_cast<objOddity*>(read), nullptr);
        EXPECT_EQ(in->bytesLeft(), 0u) << "every field read, none too many";
        EXPECT_EQ(read->getParent(), system(0));
        empire* expectedOwner = c.ownerID < 0 ? empires.placeholderEmpire()->asEmpire() : empires.get(c.ownerID);
        EXPECT_EQ(read->getOwner(), expectedOwner);
        EXPECT_TRUE(empires.registered[expectedOwner].count(read)) << "the owner lists the object";
        for (unsigned flag : {unsigned(objImportant), unsigned(objUser00)})
            EXPECT_EQ(read->getFlag(flag), (c.flagsSet & flag) != 0) << flag;
        EXPECT_FLOAT_EQ(read->position.X, c.expectedX);
        empires.registered[expectedOwner].erase(read);
        read->kill(true);
    }
}

struct TreeErrorCase {
    const char* name;
    int parent; // 0 none, 1 a system, 2 the galaxy
    Bytes body;
    int code;
    const char* message;
};

TEST_F(RecordBytes, MalformedTreesFailWithTheirCodeAndLeaveNothingBehind)
{
    const RecordCase plain{"", 52, 0, {}, 0, 255, 0, 0};
    const Bytes oddity = odditySubtree(plain);
    Bytes cut;
    cut.data = oddity.data.substr(0, oddity.data.size() - 3);
    const TreeErrorCase cases[] = {
        {"an unknown kind", 1, Bytes().compact(9), 5, "Object tree malformed"},
        {"an object with no system around it", 0, oddity, 5,
         "Object not specified as child of galaxy or solar system"},
        {"a system inside a system", 1, Bytes().compact(5), 5, "System not specified as child of galaxy"},
        {"a galaxy inside the galaxy", 2, Bytes().compact(6), 5, "Galaxy specified as child"},
        {"a record cut short", 1, cut, 4, "Unexpected EOF"},
    };
    const size_t alive = registeredObjectCount();
    for (const TreeErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeSave(52, c.body);
        auto in = open();
        generic_object* parent = c.parent == 0 ? nullptr : c.parent == 1 ? system(0) : galaxy;
        try {
            readObjectTree(*in, parent, false);
            ADD_FAILURE() << "read without an error";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(registeredObjectCount(), alive) << "the half-read object was freed";
    }
}

// From version 8 a star carries no child count; a star saved without alpha takes its colour from its temperature
// (none here), so it is never drawn transparent.
TEST_F(RecordBytes, AStarEndsAfterItsColourAndIsNeverTransparent)
{
    RecordCase c{"", 52, 0, {}, 0, 255, 0, 0};
    Bytes star = odditySubtree(c);
    star.data[1] = 2; // the kind's one byte: 4 becomes 2
    star.data.resize(star.data.size() - 4);
    star.u32(0x00FF0000); // red without alpha
    writeSave(52, star);
    auto in = open();
    auto* read = dynamic_cast<objStar*>(readObjectTree(*in, system(0), false));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(in->bytesLeft(), 0u);
    EXPECT_GE(read->colour, 0x01000000u);
    read->kill(true);
}

} // namespace
