// Resources from their file, with its error lines, and states that move between objects as cargo.
#include "empire/resources.h"
#include "empire/universe_empire_link.h"
#include "tests/empire/empire_fixture.h"
#include "tests/universe/universe_fixture.h"

namespace qvtest {
namespace {

// Both the loading tests and the cargo tests read this text. Its rows must keep their places,
// because the expected log names the refused elements by their row: (5) for the empty name, (6)
// for the second Metals and (8) for the element with no name attribute. The opening tag counts as
// row 1, so the text must start right after the parenthesis.
const char* const fixture = R"(<resources>
  <resource name="Metals"><canBeCargo/><canTransfer/><recycle pct="0.5"/></resource>
  <resource name="Food"><canBeCargo/><planetsRequire/><isEssential/>
    <duplicate>Rations, Grain ,Rations</duplicate><alwaysVisible/></resource>
  <resource name=""><canBeCargo/></resource>
  <resource name="Metals"><isSetting/></resource>
  <resource name="Damage"></resource>
  <resource><isSetting/><duplicate>Ghost</duplicate></resource>
  <resource name="Empty"><duplicate/><isSetting/></resource>
</resources>
)";

// The log capture is a member, so it exists before SetUp loads the file and holds the loader's
// errors by the time a test body runs.
class Resources : public ::testing::Test {
protected:
    // The path is kept because each error message begins with it.
    void SetUp() override { loadResources(path = data.write("resources.xml", fixture)); }
    // The resources outlive the test object. Left in place, they would make the next load of this
    // text report duplicates and upset the counts.
    void TearDown() override { clearResources(); }
    DataFolder data;
    LogCapture log;
    std::string path;
};

TEST_F(Resources, FlagsAndCopiesComeFromTheFile)
{
    // An absent recycle element leaves 1.0. In the Food element the flags before the duplicate
    // list reach Food and both copies, while alwaysVisible after it reaches Grain alone, so Food
    // itself stays without it. The repeated Rations neither makes a third copy nor takes over as
    // the target of later flags.
    struct Case {
        const wchar_t* name;
        bool cargo, transfer, require, visible, essential, setting;
        float recycle;
    } cases[] = {
        {L"Metals", true, true, false, false, false, false, 0.5f},
        {L"Food", true, false, true, false, true, false, 1.0f},
        {L"Rations", true, false, true, false, true, false, 1.0f}, // copied as it stood when named, once
        {L"Grain", true, false, true, true, true, false, 1.0f},    // the last copy takes the flags that follow
        {L"Damage", false, false, false, false, false, false, 1.0f},
        {L"Empty", false, false, false, false, false, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const cargoData* d = getResourceDescriptor(c.name);
        // Damage sets no flags, so its row would match the default descriptor in every flag and in
        // recycle. This check and the name tell a registered resource from a failed lookup.
        ASSERT_NE(d, defaultResourceDescriptor());
        EXPECT_EQ(d->name, c.name);
        EXPECT_EQ(d->displayName, std::wstring(L"#RES_") + c.name) << "no locale is loaded: the key shows";
        EXPECT_EQ(d->canBeCargo, c.cargo);
        EXPECT_EQ(d->canTransfer, c.transfer);
        EXPECT_EQ(d->planetsRequire, c.require);
        EXPECT_EQ(d->alwaysVisible, c.visible);
        EXPECT_EQ(d->isEssential, c.essential);
        EXPECT_EQ(d->isSetting, c.setting);
        EXPECT_FLOAT_EQ(d->recycle, c.recycle);
    }
}

TEST_F(Resources, BadNamesAreLoggedAndTheirChildrenBelongToNothing)
{
    const std::string text = log.text();
    // The whole log is compared, so an additional message fails the test too. The repeated Rations
    // in the duplicate list is therefore dropped silently, unlike a repeated resource element.
    EXPECT_EQ(text, path + "(5) error RS001: Non-empty name is required to setup a resource\n" + path +
                        "(6) error RS002: Duplicate resource name: 'Metals'\n" + path +
                        "(8) error RS001: Non-empty name is required to setup a resource\n");
    EXPECT_FALSE(getResourceDescriptor(L"Metals")->isSetting) << "the refused element's flag went nowhere";
    // The nameless element has no resource to copy, so its duplicate list creates nothing.
    EXPECT_EQ(getResourceDescriptor(L"Ghost"), defaultResourceDescriptor());
    EXPECT_EQ(getResourceCount(), 6u);
    std::vector<std::wstring> names;
    for (unsigned i = 0; i < getResourceCount(); ++i)
        names.push_back(getResource(i)->name);
    // Access by index runs in name order, not in file order: Metals comes first in the file but
    // fifth here.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Damage", L"Empty", L"Food", L"Grain", L"Metals", L"Rations"}));
    // An index equal to the count yields null, whereas an unknown name yields the default
    // descriptor.
    EXPECT_EQ(getResource(getResourceCount()), nullptr);
}

TEST_F(Resources, UnknownNamesGetTheDefaultDescriptor)
{
    const cargoData* d = getResourceDescriptor(L"metals");
    EXPECT_EQ(d, defaultResourceDescriptor()) << "names compare with their case";
    EXPECT_FALSE(d->canBeCargo);
    EXPECT_FLOAT_EQ(d->recycle, 1.0f);
    EXPECT_EQ(findResourceByDisplayName(L"#RES_Food"), getResourceDescriptor(L"Food"));
    // This lookup compares the full display name, and a miss gives null instead of the default
    // descriptor.
    EXPECT_EQ(findResourceByDisplayName(L"Food"), nullptr);
    clearResources();
    EXPECT_EQ(getResourceCount(), 0u);
    // The default descriptor is not one of the counted resources, so it still answers lookups
    // after a clear.
    EXPECT_EQ(getResourceDescriptor(L"Food"), defaultResourceDescriptor());
}

TEST(ResourceFile, AFileWithoutResourcesSaysSo)
{
    DataFolder data;
    LogCapture log;
    // The only resource element sits inside an XML comment, so the file parses but describes
    // nothing. The error then points at row 1.
    const std::string path =
        data.write("none.xml", "<resources>\n  <!-- <resource name=\"Metals\"/> -->\n</resources>\n");
    loadResources(path);
    EXPECT_EQ(getResourceCount(), 0u);
    EXPECT_EQ(log.text(), path + "(1) error RS003: The file describes no resource\n");
}

TEST(ResourceFile, AnUnreadableFileAddsNothing)
{
    DataFolder data;
    loadResources("missing.xml");
    loadResources(data.write("broken.xml", "<resources><resource name=\"Half\"><canBeCargo"));
    // The text breaks off after the opening tag of Half, so either outcome is accepted: Half
    // registered before the parse failed, or nothing added.
    EXPECT_LE(getResourceCount(), 1u);
    // There is no fixture here to clean up, and Half may have been registered.
    clearResources();
}

// Objects with cargo holds, and states tied to the file's descriptors through the installed empire link.
class Cargo : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        installUniverseEmpireLink();
        loadResources(data.write("resources.xml", fixture));
    }
    void TearDown() override
    {
        // Objects go first, while the universe, the link and the descriptors their states are tied
        // to still exist. The descriptors are cleared last.
        for (CountingObject* object : objects)
            object->kill(true);
        UniverseTest::TearDown();
        empireLink.install(nullptr);
        clearResources();
    }
    // The used amount is set directly and not derived from any state, so a test can have a hold
    // partly filled by other cargo. The object is remembered so that TearDown can kill it.
    CountingObject* hold(float capacity, float used)
    {
        CountingObject* object = addObject(nullptr, {});
        object->cargoCapacity = capacity;
        object->cargoUsed = used;
        objects.push_back(object);
        return object;
    }
    DataFolder data;
    std::vector<CountingObject*> objects;
};

// An added amount fills val up to max, then the free hold space, and what is left is lost. With
// val 8, max 10 and 9 added, the excess is 7; a hold of 4 with 2 used takes 2, and 5 vanish.
// Removal runs the other way: taking 2 with 1 in cargo empties the cargo part and lowers val from
// 5 to 4. Removal does not stop at zero, so taking 3 from 1 leaves -2, and callers must check the
// stock themselves.
TEST_F(Cargo, AddingOverflowsIntoTheHoldAndTakingEmptiesItFirst)
{
    struct Case {
        const char* what;
        const wchar_t* resource;
        float val, max, inCargo, capacity, used;
        bool add;
        float amount;
        float valAfter, inCargoAfter, usedAfter;
    } cases[] = {
        {"fits under the maximum", L"Metals", 3, 10, 0, 10, 0, true, 5, 8, 0, 0},
        {"overflow into free space", L"Metals", 8, 10, 0, 10, 0, true, 5, 10, 3, 3},
        {"free space just the excess: hold full", L"Metals", 8, 10, 0, 5, 2, true, 5, 10, 3, 5},
        {"more than the hold: the rest is lost", L"Metals", 8, 10, 0, 4, 2, true, 9, 10, 2, 4},
        {"not cargo: the rest is lost", L"Damage", 8, 10, 0, 10, 0, true, 5, 10, 0, 0},
        {"unknown resource: never cargo", L"Ore", 8, 10, 0, 10, 0, true, 5, 10, 0, 0},
        {"take from a larger cargo part", L"Metals", 5, 10, 3, 10, 3, false, 2, 5, 1, 1},
        {"take the cargo part exactly", L"Metals", 5, 10, 1, 10, 1, false, 1, 5, 0, 0},
        {"take past the cargo part", L"Metals", 5, 10, 1, 10, 1, false, 2, 4, 0, 0},
        {"take below zero", L"Metals", 1, 10, 0, 10, 0, false, 3, -2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new object, so no state or used space carries over from the row before.
        CountingObject* ship = hold(c.capacity, c.used);
        State& state = ship->getOrCreateState(c.resource);
        state.val = c.val;
        state.max = c.max;
        state.inCargo = c.inCargo;
        if (c.add)
            addStateAmount(state, *ship, c.amount);
        else
            removeStateAmount(*ship, state, c.amount);
        EXPECT_FLOAT_EQ(state.val, c.valAfter);
        EXPECT_FLOAT_EQ(state.inCargo, c.inCargoAfter);
        // The hold's used space has to change by the same amount as the state's cargo part, or the
        // free space of later additions would be wrong.
        EXPECT_FLOAT_EQ(ship->cargoUsed, c.usedAfter);
    }
}

// A transfer is two separate calls, and neither knows of the other. The total of 30 survives
// because both get the same amount and the receiver has room for it.
TEST_F(Cargo, AStateMovesBetweenObjects)
{
    CountingObject* planet = hold(0, 0);
    CountingObject* freighter = hold(20, 0);
    State& stock = planet->getOrCreateState(L"Food");
    stock.max = 100;
    stock.val = 30;
    State& carried = freighter->getOrCreateState(L"Food");
    carried.max = 5;
    removeStateAmount(*planet, stock, 25);
    // The 25 units split into 5 under the maximum and 20 in the hold, which fills both exactly, so
    // nothing is lost.
    addStateAmount(carried, *freighter, 25);
    EXPECT_FLOAT_EQ(stock.val, 5);
    EXPECT_FLOAT_EQ(carried.val, 5);
    EXPECT_FLOAT_EQ(carried.inCargo, 20);
    EXPECT_FLOAT_EQ(freighter->cargoUsed, 20);
    // Total free space takes in the room under the maximum as well as the hold, and both are used
    // up here.
    EXPECT_FLOAT_EQ(carried.getTotalFreeSpace(freighter), 0);
    // The 20 units in the hold go first and the other 2 come out of val, leaving 3. The planet
    // then has 5 + 22 = 27, well under its maximum, so its hold of zero capacity does not matter.
    removeStateAmount(*freighter, carried, 22);
    addStateAmount(stock, *planet, 22);
    EXPECT_FLOAT_EQ(carried.val, 3);
    EXPECT_FLOAT_EQ(carried.inCargo, 0);
    EXPECT_FLOAT_EQ(freighter->cargoUsed, 0);
    EXPECT_FLOAT_EQ(stock.val, 27);
}

} // namespace
} // namespace qvtest
