// The save record of a timed effect: a round trip to the same state, objects resolved after the object tree,
// subsystem slots, the effect reference's errors, and the trailing byte of newer files.
#include <filesystem>
#include <fstream>

#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/timed_effect.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_file.h"
#include "tests/design/effects_fixture.h"

using namespace qvtest;

namespace {

// A ship as far as saved events see one: kind 3 with four subsystem records.
class RecordShip : public CountingObject {
public:
    int getKind() const override { return kindHulled; }
    int subsystemSlot(const SysRef* record) const override
    {
        for (int i = 0; i < 4; ++i)
            if (record == subsystemRecord(i))
                return i;
        return -1;
    }
    SysRef* subsystemRecord(int slot) const override
    {
        return slot >= 0 && slot < slots ? reinterpret_cast<SysRef*>(const_cast<char*>(&records[slot])) : nullptr;
    }
    int slots = 4;

private:
    char records[4] = {};
};

class TimedEffectSave : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        loadEffects("Name: Grow\nValue: rate\nTick: Generate(\"Ore\", rate)\nName: Other\n");
        data = {findEffectByName(L"Grow"), {2, 0, 0, 0, 0, 6}};
        g = &makeGalaxy({{0, 0, 0}});
        ship = new RecordShip();
        ship->setParent(g->getSystem(0));
        carrier = addObject(g->getSystem(0), {});
        ship->getOrCreateState(L"Ore").max = 100; // Generate works on the applying object
        file = (folder / "effect.qvs").string();
    }
    void TearDown() override
    {
        clearPostLoadSteps();
        EffectsTest::TearDown();
    }

    // A file holding what `write` puts after the header, stamped with `version`; `cut` bytes are cut off its end.
    template <class Write>
    void writeSave(Write write, int32_t version = saveFileCurrentVersion, size_t cut = 0)
    {
        {
            SaveFileWriter out(file);
            out.writeDescription(L"Test", L"today");
            write(out);
            ASSERT_TRUE(out.commit());
        }
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - cut);
        std::fstream patch(file, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(4);
        patch.write(reinterpret_cast<const char*>(&version), 4);
    }

    // Reads one record with the current registry as the file's effect list.
    std::unique_ptr<timed_effect> read()
    {
        setLoadEffectNames(effectNamesInSaveOrder());
        SaveFileReader in(file);
        in.readDescription();
        return std::unique_ptr<timed_effect>(timed_effect::load(in));
    }

    std::string bytesOf(const timed_effect& effect)
    {
        writeSave([&](SaveFileWriter& out) { effect.save(out); });
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    effect_data data;
    objGalaxy* g = nullptr;
    RecordShip* ship = nullptr;
    CountingObject* carrier = nullptr;
    std::string file;
};

TEST_F(TimedEffectSave, ARecordLoadsToTheSameStateAndRunsOnTheSame)
{
    timed_effect saved(data, ship, carrier, 3.f, 0.4f, ship->subsystemRecord(2), ship->subsystemRecord(3), TEF_Parent);
    saved.tick(0.3f);
    saved.event.custom = 1.5f;
    saved.event.flags = 0xA5;
    const std::string bytes = bytesOf(saved);
    std::unique_ptr<timed_effect> loaded = read();
    EXPECT_EQ(loaded->data.effect, saved.data.effect);
    EXPECT_EQ(loaded->data.values, saved.data.values);
    EXPECT_FLOAT_EQ(loaded->duration, saved.duration);
    EXPECT_FLOAT_EQ(loaded->delay, saved.delay);
    EXPECT_FLOAT_EQ(loaded->accumulated, saved.accumulated);
    EXPECT_EQ(loaded->event.obj, ship);
    EXPECT_EQ(loaded->event.target, carrier);
    EXPECT_EQ(loaded->event.getSource(), ship->subsystemRecord(2));
    EXPECT_EQ(loaded->event.getDest(), ship->subsystemRecord(3));
    EXPECT_FLOAT_EQ(loaded->event.custom, 1.5f);
    EXPECT_EQ(loaded->event.flags, 0xA5u);
    EXPECT_EQ(loaded->effectFlags, TEF_None) << "the flag is not saved";
    EXPECT_EQ(bytesOf(*loaded), bytes);
    // Both run on alike: the same ore for the same steps, and they end together.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(saved.tick(0.2f), loaded->tick(0.2f)) << i;
    EXPECT_FLOAT_EQ(ship->getOrCreateState(L"Ore").val, 2 * 2 * 3.f);
}

// A slot is saved only for a ship, looked for in the applying object while it is valid.
TEST_F(TimedEffectSave, SlotsAreKeptOnlyWhileTheShipStillHasThem)
{
    timed_effect saved(data, ship, carrier, 3.f, 0.f, ship->subsystemRecord(3), nullptr, TEF_None);
    writeSave([&](SaveFileWriter& out) { saved.save(out); });
    ship->slots = 2; // the design lost its last subsystems
    std::unique_ptr<timed_effect> loaded = read();
    EXPECT_EQ(loaded->event.getSource(), nullptr);
    EXPECT_EQ(loaded->event.hasSource, 0);

    timed_effect onPlain(data, carrier, carrier, 3.f, 0.f, reinterpret_cast<SysRef*>(&data), nullptr, TEF_None);
    writeSave([&](SaveFileWriter& out) { onPlain.save(out); });
    EXPECT_EQ(read()->event.hasSource, 0) << "no ship: no slot";
}

// Objects further down the object tree are not registered yet when the record is read: the references wait for
// the whole tree rather than being lost.
TEST_F(TimedEffectSave, ObjectsReadLaterAreResolvedAfterTheTree)
{
    timed_effect saved(data, ship, carrier, 3.f, 0.f, ship->subsystemRecord(1), nullptr, TEF_None);
    writeSave([&](SaveFileWriter& out) { saved.save(out); });
    const unsigned shipId = ship->getUID();
    eraseObject(shipId, ship); // not read yet
    SaveLoadScope scope;
    std::unique_ptr<timed_effect> loaded = read();
    EXPECT_EQ(loaded->event.obj, nullptr);
    registerObject(shipId, ship);
    runPostLoadSteps();
    EXPECT_EQ(loaded->event.obj, ship);
    EXPECT_EQ(loaded->event.target, carrier);
    EXPECT_EQ(loaded->event.getSource(), ship->subsystemRecord(1));
}

TEST_F(TimedEffectSave, AnEventWithNeitherObjectFailsTheLoad)
{
    timed_effect saved(data, ship, carrier, 3.f, 0.f, nullptr, nullptr, TEF_None);
    writeSave([&](SaveFileWriter& out) { saved.save(out); });
    eraseObject(ship->getUID(), ship);
    eraseObject(carrier->getUID(), carrier);
    SaveLoadScope scope;
    std::unique_ptr<timed_effect> loaded = read();
    try {
        runPostLoadSteps();
        ADD_FAILURE() << "loaded without objects";
    } catch (const SaveFileError& e) {
        EXPECT_EQ(e.code, 5);
        EXPECT_STREQ(e.message, "Invalid saved effect event data");
    }
    registerObject(ship->getUID(), ship);
    registerObject(carrier->getUID(), carrier);
}

TEST_F(TimedEffectSave, BadEffectReferencesAndShortRecordsFail)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> loadNames;
        size_t cut;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"index past the file's list", {}, 0, 5, "Invalid saved effect index"},
        {"a name no longer registered", {L"Gone", L"Grow"}, 0, 5, "Invalid saved effect handle"},
        {"short values", {L"Grow", L"Other"}, 9, 4, "Unexpected EOF"},
    };
    timed_effect saved(data, ship, carrier, 3.f, 0.f, nullptr, nullptr, TEF_None);
    for (const Case& c : cases) {
        writeSave([&](SaveFileWriter& out) { saved.save(out); }, saveFileCurrentVersion, c.cut);
        setLoadEffectNames(c.loadNames);
        SaveFileReader in(file);
        in.readDescription();
        try {
            delete timed_effect::load(in);
            ADD_FAILURE() << c.name;
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, c.code) << c.name;
            EXPECT_STREQ(e.message, c.message) << c.name;
        }
    }
}

// Files before version 46 end the record with the effect.
TEST_F(TimedEffectSave, OlderFilesHaveNoTrailingByte)
{
    timed_effect saved(data, ship, carrier, 3.f, 0.f, nullptr, nullptr, TEF_None);
    writeSave([&](SaveFileWriter& out) { saved.save(out); }, 45, 1);
    EXPECT_EQ(read()->data.effect, data.effect);
    writeSave([&](SaveFileWriter& out) { saved.save(out); }, 46, 1);
    EXPECT_THROW(read(), SaveFileError);
}

}
