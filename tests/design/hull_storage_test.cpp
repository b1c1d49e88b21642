// What becomes of designs: their save record read back bit for bit and from older versions, copies for other
// empires, revisions with their gain, the newest design of a revision chain, and the designs of an empire load that
// fails.
#include <cstring>
#include <fstream>
#include <iterator>

#include "design/empire_designs.h"
#include "design/hull_errors.h"
#include "design/internal/design_save_parts.h"
#include "empire/empire_save_parts.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "tests/design/hull_fixture.h"
#include "tests/support/temp_home.h"
#include "universe/design_link.h"

using namespace qvtest;

namespace {

class Storage : public HullTest {
protected:
    std::string at(const std::string& name) const { return (home.path() / name).string(); }

    // The bytes after the header of a save holding only the design's record.
    std::string saved(const hull_list& design)
    {
        SaveFileWriter out(at("design"));
        design.save(out);
        EXPECT_TRUE(out.commit());
        std::ifstream file(at("design.qvs"), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        return bytes.substr(8);
    }
    // A save of that version holding `payload`, opened for reading.
    std::unique_ptr<SaveFileReader> crafted(const std::string& payload, int32_t version)
    {
        std::string bytes = "$qvs";
        bytes.append(reinterpret_cast<const char*>(&version), 4);
        std::ofstream(at("crafted.qvs"), std::ios::binary) << bytes + payload;
        return std::make_unique<SaveFileReader>(at("crafted"));
    }

    TempHome home;
};

template <class T>
void put(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Rows 1 to 6 of a record: linear size 2, mass 3, metaData 4, revision 5, not obsolete, role 6.
std::string recordHead()
{
    std::string b;
    put(b, 2.f), put(b, 3.0), put(b, int32_t(4)), put(b, int32_t(5)), put(b, uint8_t(0)), put(b, int32_t(6));
    return b;
}

TEST_F(Storage, ADesignReadsBackBitForBit)
{
    part(L"Needy", {L"Require:Engine", L"Cargo"});
    hullDraft draft = basic(2);
    draft.entries.push_back({findSubSystemDef(L"Needy"), 0.25f, {1, 1}, -1});
    draft.settings.engagementRange = 120;
    draft.settings.dockMode = 2;
    draft.settings.allowFetch = true;
    draft.settings.defaultStance = 3;
    DesignOrder trade;
    trade.type = 12;
    trade.arguments[0] = {2, L"any text", 0, false};
    trade.arguments[1] = {3, L"", 0.48f, false};
    draft.orders = {trade};
    DesignHolder made{new hull_list(draft, &owner, false)};
    made.design->updateThreshold = 2.5f;
    const std::string bytes = saved(*made.design);

    auto in = crafted(bytes, saveFileCurrentVersion);
    DesignHolder loaded{new hull_list(&owner, *in)};
    const hull_list& d = *loaded.design;
    EXPECT_EQ(d.settings, made.design->settings);
    EXPECT_EQ(d.orders, made.design->orders);
    EXPECT_EQ(d.roleCode, made.design->roleCode);
    EXPECT_EQ(d.mass, made.design->mass);
    EXPECT_FLOAT_EQ(d.updateThreshold, 2.5f);
    EXPECT_EQ(d.slots[2].position, irr::core::vector2df(1, 1));
    EXPECT_EQ(d.damageLists, made.design->damageLists);
    EXPECT_TRUE(d.hasTag(L"Require:Engine")) << "a loaded design holds every tag";
    EXPECT_EQ(saved(d), bytes);
}

TEST_F(Storage, OlderVersionsFillWhatTheyDidNotCarry)
{
    std::string v17 = recordHead();
    for (int i = 0; i < 24; ++i)
        v17.push_back(i == 9 ? 1 : 0); // byte 9 is padding after the scale window: ignored
    put(v17, uint16_t(0)), put(v17, uint16_t(0)), put(v17, 30.f);
    auto in = crafted(v17, 17);
    DesignHolder old{new hull_list(&owner, *in)};
    EXPECT_TRUE(old.design->settings.allowShipTargets);
    EXPECT_TRUE(old.design->settings.allowFetch);
    EXPECT_FALSE(old.design->settings.orbits) << "as stored";
    EXPECT_FLOAT_EQ(old.design->updateThreshold, 3.f) << "stored ten times larger before version 49";
    EXPECT_FLOAT_EQ(old.design->linearSize, 2.f);
    EXPECT_EQ(old.design->roleCode, 6);

    std::string v30 = recordHead();
    put(v30, 1.f), put(v30, 2.f), put(v30, uint8_t(1)), put(v30, 0.f), put(v30, 1.f), put(v30, uint8_t(0));
    for (uint8_t flag : {1, 1, 0, 1, 1, 0, 0, 1, 0}) // orbits ... allowFetch, the exclusive flags
        put(v30, flag);
    put(v30, uint16_t(0)), put(v30, uint16_t(0)), put(v30, 30.f);
    in = crafted(v30, 30);
    DesignHolder middle{new hull_list(&owner, *in)};
    EXPECT_FALSE(middle.design->settings.allowShipTargets);
    EXPECT_TRUE(middle.design->settings.allowPlanetTargets);
    EXPECT_TRUE(middle.design->settings.depositMobile);
    EXPECT_FALSE(middle.design->settings.allowFetch);
    EXPECT_TRUE(middle.design->settings.targetScaleExclusive);
    EXPECT_FLOAT_EQ(middle.design->settings.engagementRange, -1.f) << "not carried before version 36";
    EXPECT_FLOAT_EQ(middle.design->updateThreshold, 3.f);
}

TEST_F(Storage, AShortOrDamagedRecordIsAnError)
{
    DesignHolder made{new hull_list(basic(), &owner, false)};
    const std::string bytes = saved(*made.design);
    for (size_t cut : {size_t(3), size_t(40), bytes.size() - 1}) {
        auto in = crafted(bytes.substr(0, cut), saveFileCurrentVersion);
        try {
            DesignHolder loaded{new hull_list(&owner, *in)};
            ADD_FAILURE() << "read a record cut at " << cut;
        } catch (const SaveFileError& error) {
            EXPECT_EQ(error.code, 4) << cut;
        }
    }
}

TEST_F(Storage, ACopyIsNamedAfterItsSourceUnlessItAlreadyIs)
{
    empire other{empire::PlaceholderTag{}};
    const struct {
        const wchar_t *owner, *design, *copied;
    } cases[] = {
        {L"Vorlan Compact", L"Vorlan Lancer", L"Vorlan Lancer"},
        {L"Vorlan Compact", L"Lancer", L"Vorlan Compact Lancer"},
        {L"Orin", L"Orin", L"Orin"},
        {L"Orin", L"Orinal", L"Orin Orinal"},
        {L"Orin Reach", L"Orin", L"Orin Reach Orin"},
    };
    DesignHolder made{new hull_list(basic(), &owner, false)};
    made.design->revision = 4;
    made.design->obsolete = true;
    for (const auto& c : cases) {
        owner.name = c.owner;
        made.design->name = c.design;
        DesignHolder copy{hull_list::copyForEmpire(&other, *made.design)};
        EXPECT_EQ(copy.design->name, c.copied);
        EXPECT_EQ(copy.design->owner, &other);
        EXPECT_EQ(copy.design->revision, 1);
        EXPECT_FALSE(copy.design->obsolete);
        ASSERT_EQ(copy.design->subsystemCount(), 2u);
        EXPECT_NE(copy.design->slots[0].instance.get(), made.design->slots[0].instance.get());
        EXPECT_EQ(copy.design->slots[1].instance->values, made.design->slots[1].instance->values);
        EXPECT_EQ(copy.design->damageLists, made.design->damageLists);
    }
}

TEST_F(Storage, RevisionsFollowTheOwnersLevelsAndChainToTheNewest)
{
    armory.set(L"Level", 1);
    hullDraft draft = basic();
    draft.entries.push_back({gun, 0.25f, {1, 0}, -1});
    DesignHolder first{new hull_list(draft, &owner, false)};
    first.design->name = L"Lancer";
    first.design->updateThreshold = 2;
    EXPECT_FLOAT_EQ(first.design->getUpgradeGain(&owner), 0);
    armory.set(L"Level", 3);
    EXPECT_FLOAT_EQ(first.design->getUpgradeGain(&owner), (0.25f * 2 * 4 - 0.25f * 2 * 2) * 0.25f);

    DesignHolder second{first.design->makeRevision(&owner)};
    ASSERT_NE(second.design, nullptr);
    EXPECT_EQ(second.design->name, L"Lancer");
    EXPECT_EQ(second.design->revision, 2);
    EXPECT_FLOAT_EQ(second.design->updateThreshold, 2);
    EXPECT_FLOAT_EQ(second.design->slots[2].instance->value(L"Damage"), 0.25f * 2 * 4);
    EXPECT_FLOAT_EQ(second.design->getUpgradeGain(&owner), 0);

    EXPECT_EQ(first.design->getLatestRevision(), first.design) << "not yet replaced";
    first.design->obsolete = true;
    first.design->supercededBy = second.design;
    EXPECT_EQ(first.design->getLatestRevision(), second.design);

    armory.set(L"Level", 0);
    EXPECT_EQ(second.design->makeRevision(&owner), nullptr) << "the gun is no longer available";
}

// An empire's design table comes back in its order (saved ships name their design by its place) with the links
// between designs: revisions share their design's name, and each obsolete design points at its own successor.
TEST_F(Storage, AnEmpiresDesignTableComesBackInOrderWithItsLinks)
{
    installDesignSaveParts();
    auto* lancer = new hull_list(basic(), &owner, false);
    lancer->name = L"Lancer";
    auto* wasp = new hull_list(basic(0.5f), &owner, false);
    wasp->name = L"Wasp";
    lancer->defaultFighter = wasp;
    enterDesign(owner, lancer);
    enterDesign(owner, wasp);
    hull_list* second = lancer->makeRevision(&owner);
    replaceDesign(owner, lancer, second);
    replaceDesign(owner, second, second->makeRevision(&owner));
    {
        SaveFileWriter out(at("table"));
        empireSaveParts->saveDesigns(owner, out);
        ASSERT_TRUE(out.commit());
    }
    empire loaded{empire::PlaceholderTag{}};
    SaveFileReader in(at("table"));
    empireSaveParts->loadDesigns(loaded, in);
    EXPECT_EQ(in.bytesLeft(), 0u);
    ASSERT_EQ(loaded.designs.size(), 4u);
    const std::vector<hull_list*>& d = loaded.designs;
    EXPECT_EQ(d[0]->name, L"Lancer");
    EXPECT_EQ(d[1]->name, L"Wasp");
    EXPECT_EQ(d[3]->revision, 3);
    EXPECT_EQ(d[0]->supercededBy, d[2]) << "the revision made from it, not the newest of that name";
    EXPECT_EQ(d[2]->supercededBy, d[3]);
    EXPECT_EQ(d[3]->supercededBy, nullptr);
    EXPECT_FALSE(d[3]->obsolete);
    for (const hull_list* lancers : {d[0], d[2], d[3]})
        EXPECT_EQ(lancers->defaultFighter, d[1]);
    EXPECT_EQ(d[1]->defaultFighter, nullptr);

    // A count that the file cannot hold is refused before anything is made.
    auto hostile = crafted(std::string("\xff\xff", 2), saveFileCurrentVersion);
    empire victim{empire::PlaceholderTag{}};
    try {
        empireSaveParts->loadDesigns(victim, *hostile);
        ADD_FAILURE() << "a hostile design count was read";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(error.code, 4);
    }
    EXPECT_TRUE(victim.designs.empty());
    empireSaveParts.install(nullptr);
}

// Holds and drops layouts as the design library's link does while it is in scope, counting the drops that deleted
// a layout (the last reference).
struct CountingDesignLink : DesignLink {
    CountingDesignLink() { designLink.install(this); }
    ~CountingDesignLink() override { designLink.install(nullptr); }
    void grab(hull_list* layout) override { layout->grab(); }
    void drop(hull_list* layout) override
    {
        if (layout->drop())
            ++freed;
    }
    int freed = 0;
};

// An empire section's fields before its design table: a valid computer empire with no research, stats or settings.
void writeFieldsBeforeDesigns(SaveFileWriter& out)
{
    writeSaveString(L"Broken Reach", out);
    for (int i = 0; i < 3; ++i)
        writeSaveString(L"", out); // race name, description, history
    writeSaveByte(4, out);
    out.write(uint8_t(2)); // valid, computer-controlled
    out.write(uint32_t(0)), out.write(uint32_t(0xFF8040));
    writeSaveString(L"", out); // ship set
    for (uint32_t value : {0u, 0u, 0u, 0x10u, 0x10u, 0u, 0xFFFFFFFFu}) // looks, then the four masks
        out.write(value);
    out.write(0.0), out.write(uint16_t(0)), out.write(uint8_t(0xFF)); // research: rate, no items, no target
    writeSaveString(L"", out);                                        // emperor
    out.write(uint16_t(0)), out.write(uint16_t(0));                   // stats, settings
}

// An empire section whose bytes go bad after its design table was read: the empire never finishes constructing,
// so no destructor drops the designs the load made; the load itself must give them back.
TEST_F(Storage, AnEmpireSectionThatFailsAfterItsDesignsFreesThem)
{
    installDesignSaveParts();
    CountingDesignLink link; // outlives `source`, whose designs it drops at the end
    empire source{empire::PlaceholderTag{}};
    for (const wchar_t* name : {L"Lancer", L"Wasp"}) {
        auto* design = new hull_list(basic(), &source, false);
        design->name = name;
        enterDesign(source, design);
    }
    const struct {
        const char* where;
        void (*afterDesigns)(SaveFileWriter&);
        int code;
    } cases[] = {
        {"the file ends after the design table", [](SaveFileWriter&) {}, 4},
        {"a bad treaty marker after an empty tail",
         [](SaveFileWriter& out) {
             out.write(uint16_t(0));                                          // foreign hulls
             out.write(uint16_t(0));                                          // build lists
             out.write(uint16_t(0)), out.write(uint32_t(0)), out.write(0.0); // messages, counter, last message
             out.write(uint16_t(0)), out.write(uint16_t(0));                  // relations, traits
             out.write(uint32_t(0)), out.write(uint32_t(0));                  // colonizing, claimed targets
             out.write(uint8_t(7));                                           // neither "more" nor "end"
         },
         5},
    };
    for (const auto& c : cases) {
        {
            SaveFileWriter out(at("empire"));
            writeFieldsBeforeDesigns(out);
            empireSaveParts->saveDesigns(source, out);
            c.afterDesigns(out);
            ASSERT_TRUE(out.commit());
        }
        link.freed = 0;
        SaveFileReader in(at("empire"));
        try {
            empire loaded(in);
            ADD_FAILURE() << c.where << ": the section loaded";
        } catch (const SaveFileError& error) {
            EXPECT_EQ(error.code, c.code) << c.where;
        }
        EXPECT_EQ(link.freed, 2) << c.where << ": the designs the failed load made are still held";
    }
    empireSaveParts.install(nullptr);
}

} // namespace
