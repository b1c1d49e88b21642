// The own parts of the system, star and oddity save records: round trips, older versions, bad and short files.
#include <fstream>
#include <limits>
#include <string>

#include "foundation/common_strings.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "tests/support/temp_home.h"
#include "tests/universe/fake_owner.h"
#include "tests/universe/save_part_files.h"
#include "tests/universe/universe_fixture.h"
#include "universe/oddity.h"
#include "universe/star.h"

using namespace qvtest;

namespace {

// Two real empires with ids 1 and 2 (bits 1 and 2).
class TwoEmpires : public EmpireLink {
public:
    TwoEmpires()
    {
        // Index, id and bit differ: index 0 has id 1 and bit 1, index 1 has id 2 and bit 1u << 1 =
        // 2. A mask of 2 in the tests therefore means the empire at index 1.
        for (int i = 0; i < 2; ++i) {
            owners[i].id = (unsigned char)(i + 1);
            owners[i].bit = 1u << i;
        }
    }
    empire* byIndex(int i) const { return owners[i].asEmpire(); }
    int empireCount() const override { return 2; }
    ObjectOwner* empireAt(int i) const override { return &owners[i]; }
    // Ids other than 1 and 2 give null, among them the 7 and 255 that the failing records below
    // carry.
    ObjectOwner* empireByID(int id) const override { return id == 1 || id == 2 ? empireAt(id - 1) : nullptr; }
    ObjectOwner* ownerOf(empire* e) const override
    {
        for (FakeOwner& owner : owners)
            if (e && owner.asEmpire() == e)
                return &owner;
        return nullptr;
    }

    // Mutable because the const overrides hand out non-const pointers into this array.
    mutable FakeOwner owners[2];
};

// Gives each test the two empires and a path in a temporary home. Each write goes to that same
// path, so a test with several cases replaces the file as it goes.
class SaveParts : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        empireLink.install(&empires);
        file = (home.path() / "part.qvs").string();
    }
    void TearDown() override
    {
        // The load table and the empire link both outlive the fixture. The table is emptied so
        // that the next test does not resolve names through it, and the link is removed before the
        // `empires` member it points to is destroyed.
        clearLoadCommonStrings();
        empireLink.install(nullptr);
        UniverseTest::TearDown();
    }

    // The version is stamped over the finished file and changes nothing else in it, so `write`
    // must itself produce the layout that belongs to `version`.
    template <class Write>
    void writeFile(int32_t version, Write write)
    {
        writeSavePart(file, version, write);
    }

    TwoEmpires empires;
    TempHome home;
    std::string file;
};

TEST_F(SaveParts, SystemRecordRoundTripsMasksStatsAndTags)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {1000, 0, 0}});
    solarSystem* saved = g.getSystem(0);
    addPresence(*saved->getStats(), empires.byIndex(1), +1);
    addStrength(*saved->getStats(), empires.byIndex(1), 3.f, true);
    setGameTime(0.1);
    saved->tick(0.1f); // presence and military masks from the statistics
    saved->addTag(L"Homeworld");
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) { saved->saveOwnPart(out); });

    // A second, untouched system takes the record, so the values checked below must come from the
    // file and not from what the saved system still holds.
    solarSystem* loaded = g.getSystem(1);
    // Built after the write, so that it also holds the names the record refers to, and before the
    // load that looks them up.
    loadCommonStringTable();
    SaveFileReader in(file);
    in.readDescription();
    loaded->loadOwnPart(in);
    EXPECT_EQ(loaded->getPresenceMask(), 2u);
    EXPECT_EQ(loaded->getMilitaryMask(), 2u);
    EXPECT_EQ(loaded->getExploredMask(), 2u);
    EXPECT_TRUE(loaded->hasTag(L"Homeworld"));
    Stats& entry = getSystemStats(*loaded->getStats(), empires.byIndex(1));
    EXPECT_EQ(entry.presenceCount, 1);
    EXPECT_FLOAT_EQ(entry.militaryStrength, 3.f);
    // The load stops just before this byte, which the caller has to read.
    EXPECT_EQ(in.read<uint8_t>(), 0) << "a system without a render group says so";
}

TEST_F(SaveParts, Version34RebuildsThePresenceMaskFromStatistics)
{
    internCommonString(L"prs");
    // This older layout starts directly with the statistics: one empire, its id 2, one named
    // value. The five 32-bit fields that lead a current record are absent, and the record ends
    // after the value. Even a count of 0.02 must set the empire's bit, 1u << 1 = 2.
    writeFile(34, [&](SaveFileWriter& out) {
        out.write(uint16_t(1));
        out.write(uint8_t(2));
        out.write(uint16_t(1));
        writeCommonStringRef(L"prs", out);
        out.write(0.02f);
    });
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    loadCommonStringTable();
    SaveFileReader in(file);
    in.readDescription();
    g.getSystem(0)->loadOwnPart(in);
    EXPECT_EQ(g.getSystem(0)->getPresenceMask(), 2u);
}

TEST_F(SaveParts, AnUnknownEmpireOrAShortFileFailsTheLoad)
{
    struct Case {
        const char* what;
        uint8_t empireId;
        bool truncated;
        int32_t code;
    };
    // The short file uses the valid id 1, so its code 4 can come only from the missing data and
    // not from the empire lookup, which fails with 5.
    const Case cases[] = {{"unknown empire", 7, false, 5}, {"no-owner empire", 255, false, 5},
                          {"file ends in an entry", 1, true, 4}};
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    for (const Case& c : cases) {
        writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) {
            for (int i = 0; i < 5; ++i)
                out.write(uint32_t(0));
            out.write(uint16_t(1));
            out.write(c.empireId);
            // Left out, the file ends right after the empire id, where the number of the entry's
            // values is due.
            if (!c.truncated)
                out.write(uint16_t(0));
        });
        SaveFileReader in(file);
        in.readDescription();
        try {
            g.getSystem(0)->loadOwnPart(in);
            // Reached only when the load did not throw, which is a failure in each of these cases.
            ADD_FAILURE() << c.what << " loaded";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, c.code) << c.what;
        }
    }
}

// The planet and presence counts are saved as floats: one that no int can hold fails the load rather than being
// converted (undefined for NaN and values past the range of int); values an int holds load as before.
TEST_F(SaveParts, AStatisticsCountNoIntCanHoldFailsTheLoad)
{
    internCommonString(L"planets");
    internCommonString(L"prs");
    struct Case {
        const wchar_t* name;
        float value;
        int code; // 0: loads
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // 3e9 lies beyond the largest 32-bit int, 2147483647, and -3e9 below the smallest. The last
    // two rows show that ordinary counts still load, a negative one included.
    const Case cases[] = {{L"planets", nan, 5}, {L"planets", 3e9f, 5},   {L"planets", -3e9f, 5}, {L"prs", nan, 5},
                          {L"prs", inf, 5},     {L"planets", 12.f, 0}, {L"prs", -7.f, 0}};
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) {
            // The record is written out in full, down to the empty tag and effect lists, because
            // the rows with code 0 must load to the end without a short read.
            for (int i = 0; i < 5; ++i)
                out.write(uint32_t(0));
            out.write(uint16_t(1));
            out.write(uint8_t(1));
            out.write(uint16_t(1));
            writeCommonStringRef(c.name, out);
            out.write(c.value);
            out.write(uint16_t(0)); // tags
            out.write(uint16_t(0)); // effects
            out.write(uint8_t(0));  // no render group
        });
        loadCommonStringTable();
        SaveFileReader in(file);
        in.readDescription();
        // Stays 0 when nothing is thrown, which is how the table marks a value that loads.
        int code = 0;
        try {
            g.getSystem(0)->loadOwnPart(in);
        } catch (const SaveFileError& e) {
            code = e.code;
        }
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(SaveParts, OddityKindAndStarColourFollowTheVersion)
{
    // The file holds a single 32-bit value that neither reader may consume: at version 27 the kind
    // comes from the object's name, with "comet" giving a comet and "Halley" an asteroid, and the
    // star keeps colour 0 although a colour-like value is there to be read.
    writeFile(27, [](SaveFileWriter& out) { out.write(uint32_t(0xFF00FF00)); });
    {
        SaveFileReader in(file);
        in.readDescription();
        EXPECT_EQ(objOddity::readOddityKind(in, L"comet"), ODT_Comet);
        EXPECT_EQ(objOddity::readOddityKind(in, L"Halley"), ODT_Asteroid);
        EXPECT_EQ(in.bytesLeft(), 4u) << "no kind field before version 28";
        auto* star = new objStar();
        star->loadOwnPart(in);
        EXPECT_EQ(star->colour, 0u) << "no colour before version 47";
        star->kill(true);
    }
    auto* comet = new objOddity(nullptr, ODT_Comet);
    auto* star = new objStar();
    star->colour = 0xFFFFEEDD;
    // Comet first, then star: the reads below must follow the same order, the kind and then the
    // colour.
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) {
        comet->saveOwnPart(out);
        star->saveOwnPart(out);
    });
    SaveFileReader in(file);
    in.readDescription();
    // The name passed in says asteroid but the stored kind says comet; from version 28 on the
    // stored one decides.
    EXPECT_EQ(objOddity::readOddityKind(in, L"asteroid"), ODT_Comet);
    auto* loaded = new objStar();
    loaded->loadOwnPart(in);
    EXPECT_EQ(loaded->colour, 0xFFFFEEDDu);
    // None of these objects was given a parent, so the test destroys them itself.
    for (generic_object* object : {static_cast<generic_object*>(comet), static_cast<generic_object*>(star),
                                   static_cast<generic_object*>(loaded)})
        object->kill(true);
}

} // namespace
