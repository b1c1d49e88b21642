// The Sub Systems file: every message with its line, the list state from line to line, value declarations, the
// keys with their own syntax, overrides, and the completion that follows each file.
#include "design/effects/effector_def.h"
#include "empire/research/research_web.h"
#include "empire/research/web_item.h"
#include "empire/research/web_item_desc.h"
#include "foundation/named_values.h"
#include "tests/design/subsystems_fixture.h"

using namespace qvtest;

namespace {

class SubSystemsFile : public SubSystemsTest {
protected:
    // Evaluates with an empty variable list, so it suits formulas made of constants. A formula
    // that names another value, such as Power + 1, would have nothing to read here.
    static float value(const Formula* formula)
    {
        NamedValues none;
        return calculateFormula(formula, none);
    }
    // A value that does not exist fails the test but does not stop it. The return of -1 keeps the
    // index from being used on the list.
    float valueOf(const SubSystemDef& d, const wchar_t* name)
    {
        const int index = d.valueIndex(name);
        EXPECT_GE(index, 0) << "no value";
        return index < 0 ? -1 : value(&d.values[size_t(index)]->formula);
    }
    // Returns -1 for a name that is not in the list, which the tests keep apart from 0, the result
    // of an item with an empty formula. Amounts in these tests are therefore never negative. The
    // cast lets the lookup run on the list of a const definition.
    static float item(const NamedRegistry<Formula>& list, const wchar_t* name)
    {
        auto& l = const_cast<NamedRegistry<Formula>&>(list);
        const int at = l.find(name);
        return at < 0 ? -1 : value(&l[size_t(at)].value);
    }
};

struct MessageCase {
    const char* text;
    // Counted from 1 within the text. For lists that run on, it is the line of the faulty item and
    // not the line of the key.
    int line;
    const char* message; // follows "<path>(<line>)"
};

// In the S005 and S012 rows a comma leaves the list open across a System line, and the next item
// then finds no effect or effector in the new definition. The long S006 row shows the cut: 22
// characters and three dots, 25 in all. The S011 row fails on a small p, since value names are
// matched by case. S178 is tried just outside its range, at 0 and 121; 120 is accepted in another
// test.
const MessageCase messages[] = {
    {"System: A\nSystem: A\n", 2, " warning S001: System \"A\" already exists\n"},
    {"System: A\nProvides: Nothing\n", 2, " error S002: Invalid effect name \"Nothing\"\n"},
    {"System: A\nPower: 1\nPower: 2\n", 3, " warning S003: Duplicate value 'Power' for system\n"},
    {"Power: 1\n", 1, " warning S004: No new Sub System was properly initialized\n"},
    {"System: A\nProvides: Pair with A[1],\nSystem: B\nB[2]\n", 4, " error S005: No active effect\n"},
    {"System: A\nloose words\n", 2, " warning S006: Invalid line \"loose words\"\n"},
    {"System: A\nthese words run on and on past the cut\n", 2,
     " warning S006: Invalid line \"these words run on and...\"\n"},
    {"loose words\n", 1, " warning S007: No new Sub System was properly initialized\n"},
    {"System: A\nCosts: Ore[1], Ore[2]\n", 2, " error S008: Duplicate cost \"Ore\"\n"},
    {"System: A\nProvides: Pair with C[1]\n", 2, " error S009: Invalid effect value name \"C\"\n"},
    {"System: A\nConsumes:\nTo Run: Fuel[1],\nFuel[2]\n", 4, " error S010: Duplicate consumption \"Fuel\"\n"},
    {"System: A\nProvides: Gun with power[1]\n", 2, " error S011: Invalid effector value name \"power\"\n"},
    {"System: A\nTriggerable: Go: Gun with Power[1],\nSystem: B\nDelay[2]\n", 4, " error S012: No active effector\n"},
    {"System: A\nRequires:\nTo Run: Crew[1], Crew[1]\n", 3, " error S013: Duplicate requirement \"Crew\"\n"},
    {"System: A\nTags: X, Y, X\n", 2, " warning S014: Duplicate Tag \"X\"\n"},
    {"System: A\nAppearance: Shiny\nAppearance: Shiny\n", 3,
     " error S015: SubSystem already has an appearance defined\n"},
    {"System: A\nAppearance: Dull\n", 2, " error S016: Material \"Dull\" has not been loaded\n"},
    {"System: A\nHints: Speed[1], Speed[2]\n", 2, " error S030: Duplicate Hint \"Speed\"\n"},
    {"System: A\nEquips To: -3\n", 2, " error S050: Invalid destination (-3) for 'Equips To'\n"},
    {"System: A\nDamageOrder: Front\n", 2, " error S050: Invalid destination (Front) for 'DamageOrder'\n"},
    {"System: A\nTriggerable: Gun\n", 2, " error S145: Invalid Triggerable, lacks name and effector\n"},
    {"System: A\nTriggerable: Go: Gun\nTriggerable: Go: Tool\n", 3, " error S146: Duplicate Triggerable \"Go\"\n"},
    {"System: A\nTriggerable: Go: Laser\n", 2, " error S147: Invalid effector name \"Laser\"\n"},
    {"System: A\nExplosion: sparks lasting 0\n", 2,
     " error S178: Invalid Duration \"0\". Must be non-zero, and less than 2 minutes.\n"},
    {"System: A\nExplosion: sparks lasting 121\n", 2,
     " error S178: Invalid Duration \"121\". Must be non-zero, and less than 2 minutes.\n"},
    {"System: A\nExplosion: smoke\n", 2, " error S180: Particle System \"smoke\" was not loaded\n"},
    {"System: A\nExplosion:\n", 2, " error S181: No particle system specified for Explosion\n"},
    {"System: A\nExplosion: sparks centered lasting\n", 2,
     " error S182: 'lasting' requires a specified duration immediately afterwards\n"},
    {"System: A\nExplosion: sparks loudly\n", 2, " error S183: Unrecognized word \"loudly\"\n"},
    {"System: A\nAlters: rules::bend[2]\n", 2,
     " error S201: Could not locate function 'void rules::bend(subSystem@,SubSystemEvalMode,float)'\n"
     "\t\tor 'void rules::bend(subSystem@,const string@,float)'\n"},
    {"System: A\nTick Rate: 3\n", 2, " error S401: Invalid tick rate (must be: Always, 10, 4, 2, or 1)\n"},
    {"System: A\nTick Rate: 4\nTick Rate: 1\n", 3, " error S402: Multiple TickRate definitions (only first is used)\n"},
};

TEST_F(SubSystemsFile, EveryMessageNamesItsLine)
{
    for (const MessageCase& c : messages) {
        // Nearly all texts define A, so without this the second one would already run into S001
        // and lose its block.
        clearSubSystemDefs();
        const std::string text = loadSubSystems(c.text);
        const std::string expected = at(c.line) + c.message;
        // Looks for the message anywhere in the log, since the line announcing the file and
        // messages from completion may stand around it. Path, line and wording are searched as one
        // piece, so a right message with a wrong line still fails.
        EXPECT_NE(text.find(expected), std::string::npos) << "expected: " << expected << "got:\n" << text;
    }
}

TEST_F(SubSystemsFile, AMissingFileIsReportedAndAReadableOneAnnounced)
{
    log.clear();
    // Called directly, because loadSubSystems writes its text to a file first and could not show
    // the case of a file that does not exist.
    loadSubSystemsFile((folder / "absent.txt").string());
    EXPECT_NE(log.text().find("Unable to load file " + (folder / "absent.txt").string() + "\n"), std::string::npos);
    EXPECT_NE(loadSubSystems("System: A\n").find("Loading Sub Systems: " + (folder / "fx.txt").string() + "\n"),
              std::string::npos);
}

// A rejected System line leaves no definition: every line of its block is reported, and nothing reaches the
// definition loaded first.
TEST_F(SubSystemsFile, TheBlockOfARepeatedSystemIsSkipped)
{
    const std::string text = loadSubSystems("System: A\nPower: 1\nSystem: A\nPower: 2\nTags: X\nstray\n");
    EXPECT_NE(text.find(at(4) + " warning S004"), std::string::npos) << text;
    EXPECT_NE(text.find(at(5) + " warning S004"), std::string::npos) << text;
    EXPECT_NE(text.find(at(6) + " warning S007"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(valueOf(def(L"A"), L"Power"), 1);
    EXPECT_TRUE(def(L"A").tags.empty());
}

TEST_F(SubSystemsFile, ListsRunOverLinesAsTheirCommasSay)
{
    const std::string text = loadSubSystems("System: A\n"
                                            "Requires: Crew[9]\n"  // items on the Requires line are ignored
                                            "To Run: Crew[2]\n"
                                            "Costs: Ore[1], Gas[2],\n"
                                            "Dust[3]\n"
                                            "Hints:\n"               // an empty value opens nothing
                                            "Consumes:\n"
                                            "To Run: Fuel[0.5],\n"
                                            "Water\n"
                                            "Power: 2\n"
                                            "stray after the list\n");
    const SubSystemDef& a = def(L"A");
    ASSERT_EQ(a.requirements.size(), 1u);
    // 2 and not 9, since only the To Run line supplies requirements.
    EXPECT_FLOAT_EQ(item(a.requirements, L"Crew"), 2);
    ASSERT_EQ(a.costs.size(), 3u);
    EXPECT_FLOAT_EQ(item(a.costs, L"Dust"), 3);
    EXPECT_FLOAT_EQ(item(a.consumption, L"Fuel"), 0.5f);
    EXPECT_FLOAT_EQ(item(a.consumption, L"Water"), 0) << "an item without brackets costs 0";
    EXPECT_TRUE(a.hints.empty());
    EXPECT_NE(text.find(at(11) + " warning S006"), std::string::npos) << text;
}

TEST_F(SubSystemsFile, ItemsThatAreNotNameAndFormulaAreDroppedQuietly)
{
    // Two kinds of faulty item are kept apart here. With one opening bracket but no usable formula
    // the item stays and counts 0, as for Ore and Gas; with a second bracketed part it is dropped.
    // That leaves three of the four costs, and no error line is written for any of them.
    const std::string text = loadSubSystems("System: A\nCosts: Ore[], Dust[1][2], Tin[3], Gas[2\n");
    const SubSystemDef& a = def(L"A");
    EXPECT_FLOAT_EQ(item(a.costs, L"Ore"), 0) << "empty brackets: 0";
    EXPECT_EQ(item(a.costs, L"Dust"), -1) << "two bracketed parts";
    EXPECT_FLOAT_EQ(item(a.costs, L"Tin"), 3);
    EXPECT_FLOAT_EQ(item(a.costs, L"Gas"), 0) << "no ']': 0";
    EXPECT_EQ(a.costs.size(), 3u);
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
}

TEST_F(SubSystemsFile, ValuesKeepTheirOrderAndLevelsAreMarked)
{
    // Two values claim to be the level: Rank through AS LEVEL and Level through its name. Both are
    // listed in levelValues by index.
    loadSubSystems("System: A\nPower: 3 * 2\nRank: Power + 1 AS LEVEL\nLevel: 4\nSize: 2\n");
    const SubSystemDef& a = def(L"A");
    // Level and Size are declared, so completion appends only the two standard values that are
    // left. Indexes of declared values never shift because of it.
    ASSERT_EQ(a.values.size(), 6u) << "four declared, then Durability and Mass";
    EXPECT_EQ(a.values[0]->name, L"Power");
    EXPECT_EQ(a.values[1]->name, L"Rank");
    EXPECT_EQ(a.values[4]->name, L"Durability");
    EXPECT_EQ(a.values[5]->name, L"Mass");
    EXPECT_EQ(a.levelValues, (std::vector<uint32_t>{1, 2}));
    // levelIndex follows the order of declaration and gives Rank, while the alias {L} stays with
    // the value named Level at index 2. Code that needs the level must choose between the two on
    // purpose.
    EXPECT_EQ(a.levelIndex, 1) << "the first level value is the level";
    EXPECT_EQ(a.valueIndex(L"{S}"), 3) << "a declared Size keeps its formula and takes the alias";
    EXPECT_EQ(a.valueIndex(L"{L}"), 2);
    // Only the name makes a value standard. AS LEVEL does not, as Rank shows.
    EXPECT_TRUE(a.values[2]->standard);
    EXPECT_FALSE(a.values[1]->standard);
}

TEST_F(SubSystemsFile, TextsTagsOrdersAndExplosions)
{
    // Equips To and DamageOrder both set damageOrder. Words stand for fixed numbers, Armor for -10
    // and Hull for 10, and Stage takes the number after it. The words of the Explosion line may be
    // in any case, and the quotes around the particle system are dropped.
    const std::string text = loadSubSystems("System: A\nName: \"Heavy Plate\"\nDescription: one\\ttwo\\nthree\n"
                                            "Tags: Armor, Heavy\nEquips To: Armor\nPreDamageOrder: -4\n"
                                            "Explosion: \"sparks\" LASTING 120 Centered\nAppearance: Shiny\n"
                                            "System: B\nEquips To: Stage -2\nDescription: #NO_SUCH_KEY\n"
                                            "System: C\nEquips To: Hull\nExplosion: sparks lasting 0\n"
                                            "System: D\nDamageOrder: 15\nDamageOrder:\n");
    const SubSystemDef& a = def(L"A");
    EXPECT_EQ(a.name, L"Heavy Plate");
    // A written \t becomes the mark #tab#, while \n becomes a real line break.
    EXPECT_EQ(a.description, L"one#tab#two\nthree");
    EXPECT_TRUE(a.hasTag(L"Heavy"));
    EXPECT_EQ(a.damageOrder, -10);
    EXPECT_EQ(a.preDamageOrder, -4);
    EXPECT_EQ(a.explosion, "sparks");
    // 120 is the highest duration accepted.
    EXPECT_FLOAT_EQ(a.explosionDuration, 120);
    EXPECT_TRUE(a.explosionCentered);
    EXPECT_EQ(a.appearance, resources.shiny);
    EXPECT_EQ(def(L"B").damageOrder, -2);
    EXPECT_EQ(def(L"B").description, L"#NO_SUCH_KEY") << "a key without entry stays as written";
    EXPECT_EQ(def(L"B").appearance, resources.generic) << "completion supplies the generic material";
    EXPECT_EQ(def(L"C").damageOrder, 10);
    EXPECT_FLOAT_EQ(def(L"C").explosionDuration, 1) << "a refused duration keeps the default";
    // The second DamageOrder line replaces the 15 and is not taken as a duplicate, unlike a second
    // Tick Rate line.
    EXPECT_EQ(def(L"D").damageOrder, 0) << "an empty value is 0";
    // Without a Name line the name of the System line is displayed.
    EXPECT_EQ(def(L"D").name, L"D");
}

TEST_F(SubSystemsFile, TickRatesAndEffectorsSetTheRateCode)
{
    // The stored code is not the rate itself. It matches the place in the list Always, 10, 4, 2, 1
    // counted from 0: a rate of 2 is stored as 3 and a rate of 1 as 4.
    loadSubSystems("System: Always\nTick Rate: Always\n"
                   "System: Default\n"
                   "System: Gunner\nProvides: Gun with Power[2], Delay[1]\n"
                   "System: SlowGunner\nProvides: Gun with Power[2], Delay[1]\nTick Rate: 2\n"
                   "System: PacedGunner\nTick Rate: 1\nProvides: Gun with Power[2], Delay[1]\n"
                   "System: Bad\nTick Rate: 3\n");
    EXPECT_EQ(def(L"Always").tickRate, 0u);
    EXPECT_EQ(def(L"Default").tickRate, 1u);
    EXPECT_EQ(def(L"Gunner").tickRate, 0u) << "an effector without a Tick Rate line ticks always";
    // A written Tick Rate wins over the effector, whether it stands after the Provides line, as
    // here, or before it, as for PacedGunner.
    EXPECT_EQ(def(L"SlowGunner").tickRate, 3u);
    EXPECT_EQ(def(L"PacedGunner").tickRate, 4u);
    // A refused rate leaves the default code of 1.
    EXPECT_EQ(def(L"Bad").tickRate, 1u);
    EXPECT_TRUE(def(L"Gunner").hasWeapon);
}

TEST_F(SubSystemsFile, ProvidesAndTriggerablesTakeTheirValues)
{
    // A list opens in two ways: through a comma at the end of the line, as after A[1], or through
    // a "with" that has nothing behind it, as for Damage. Tool names no values at all and gets its
    // Reach from completion.
    const std::string text = loadSubSystems("System: A\nProvides: Pair with A[1],\nB[2]\n"
                                            "Provides: Damage with\nAmount[7]\n"
                                            "Provides: Tool\n"
                                            "Triggerable: Fire: Gun with Delay[3]\n"
                                            "Triggerable: Aim: Tool with Reach[4],\n"
                                            "Reach[5]\n");
    const SubSystemDef& a = def(L"A");
    ASSERT_EQ(a.effects.size(), 2u);
    EXPECT_FLOAT_EQ(value(&a.effects[0].values[1]), 2);
    EXPECT_FLOAT_EQ(value(&a.effects[1].values[0]), 7);
    EXPECT_EQ(a.eventMask, EFB_OnActive) << "the effects' events";
    ASSERT_EQ(a.effectors.size(), 1u);
    EXPECT_FLOAT_EQ(value(a.effectors[0].values[0].get()), 1) << "left out: 1, with an error line";
    EXPECT_NE(text.find("A missing effector value entry: Reach\n"), std::string::npos) << text;
    ASSERT_EQ(a.triggerables.size(), 2u);
    EXPECT_EQ(a.triggerables[0].name, L"Aim") << "by trigger name";
    // Reach[5] follows Reach[4] without any message. Effector values may be repeated and the last
    // one counts, unlike costs or hints, where a second item is an error.
    EXPECT_FLOAT_EQ(value(a.triggerables[0].value->values[0].get()), 5) << "a later item replaces";
    // Index 1 is Delay, the second value of Gun. Values go to the place that the effector defines
    // and not to the order of the items, so Power at index 0 is the one filled in.
    EXPECT_FLOAT_EQ(value(a.triggerables[1].value->values[1].get()), 3);
    EXPECT_NE(text.find("A missing effector value entry: Power\n"), std::string::npos) << text;
    // No numbered message may appear, as the entries filled in by completion are reported without
    // a number.
    EXPECT_EQ(text.find("S0"), std::string::npos) << text;
}

TEST_F(SubSystemsFile, MissingEffectValuesBecomeOne)
{
    const std::string text = loadSubSystems("System: A\nName: Plate\nProvides: Pair with B[4]\n");
    // The message uses the display name Plate and not the name A of the System line, so it has to
    // be written after the Name line was read.
    EXPECT_NE(text.find("Plate missing effect value entry: A\n"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(value(&def(L"A").effects[0].values[0]), 1);
    EXPECT_FLOAT_EQ(value(&def(L"A").effects[0].values[1]), 4);
}

TEST_F(SubSystemsFile, TiesNameKnownTechnologiesOnly)
{
    // Nowhere is no known technology, and the second Armory has no level. Both are passed over
    // without a message, which leaves two ties. A negative level is kept as it is.
    const std::string text = loadSubSystems("System: A\nTied To: Armory 2, Optics -1, Nowhere 3, Armory\n");
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
    const SubSystemDef& a = def(L"A");
    ASSERT_EQ(a.ties.size(), 2u);
    EXPECT_EQ(a.ties[0]->level, 2);
    EXPECT_EQ(a.ties[1]->level, -1);
    EXPECT_EQ(a.ties[1]->desc, findTechnology(L"Optics"));
    // One tie object is shared by both sides, and its system member points back to the definition.
    // Removing a definition therefore has to clear the technology's list as well.
    EXPECT_EQ(findTechnology(L"Armory")->getTie(0), a.ties[0]) << "the technology holds the same tie";
    EXPECT_EQ(findTechnology(L"Armory")->getTie(0)->system, &a);
}

TEST_F(SubSystemsFile, AnOverrideStartsAfreshInPlace)
{
    loadSubSystems("System: Plate\nName: Old\nPower: 1\nTags: Old\nTied To: Armory 1\nProvides: Gun\n");
    const SubSystemDef* before = findSubSystemDef(L"Plate");
    // Copied before the second load, because before and after are the same object and comparing
    // their IDs would prove nothing.
    const uint32_t id = before->ID;
    loadSubSystems("System: Aa\nSystem-Override: Plate\nGrip: 2\nSystem-Override: Fresh\n");
    const SubSystemDef& after = def(L"Plate");
    EXPECT_EQ(&after, before) << "the same definition, reset";
    EXPECT_EQ(after.ID, id);
    // The override block has no Name line, so the display name is carried over. Values, tags,
    // effectors and ties are not.
    EXPECT_EQ(after.name, L"Old") << "the old display name";
    EXPECT_EQ(after.valueIndex(L"Power"), -1);
    EXPECT_GE(after.valueIndex(L"Grip"), 0);
    EXPECT_TRUE(after.tags.empty());
    EXPECT_TRUE(after.effectors.empty());
    EXPECT_FALSE(after.hasWeapon);
    // The definition was completed by the first load, and the reset must not keep it from being
    // completed again with its new values.
    EXPECT_TRUE(after.completed);
    EXPECT_TRUE(after.ties.empty());
    EXPECT_EQ(findTechnology(L"Armory")->getTieCount(), 0u) << "the old block's tie is taken back";
    // Definitions are ordered by name, so the index of Plate moves when Aa and Fresh come in,
    // while its address and ID stay. Keep a pointer or an ID across a load, not an index.
    EXPECT_EQ(findSubSystemDefIndex(L"Plate"), 2) << "Aa, Fresh, Plate";
    EXPECT_NE(findSubSystemDef(L"Fresh"), nullptr) << "an override of an unknown name defines it";
}

// What a level event of the research web does with ties: reads every tied definition's name.
class ReadTies : public research::ILevelEvent {
public:
    // Goes from the item to the technology and through each tie to its definition. Copying the
    // name is what touches the definition's memory, so a tie left behind by an override would be
    // read here.
    void trigger(research::IWeb&, research::IWebItem& item, float) override
    {
        const research::IWebItemDesc* technology = item.getDescriptor();
        for (uint32_t i = 0; i < technology->getTieCount(); ++i)
            names.push_back(technology->getTie(i)->system->name);
    }
    std::vector<std::wstring> names;
};

// The smallest item that an event can be fired with. ReadTies asks only for the technology, so the
// other methods do nothing, and the technology is not owned.
class ItemOf : public research::IWebItem {
public:
    explicit ItemOf(const research::IWebItemDesc* technology) : desc(technology) {}
    const research::IWebItemDesc* getDescriptor() const override { return desc; }
    uint32_t getLinkCount() const override { return 0; }
    void getLinkLevels(uint32_t, float&, float&) const override {}
    uint32_t getLockCount() const override { return 0; }
    void removeLock(const std::wstring&) override {}
    void addLock(const std::wstring&) override {}
    int payLink(float, uint32_t, research::IWebItem*&) override { return 0; }
    const research::IWebItemDesc* desc;
};

// fireLevelEvents wants a web, but ReadTies never looks at it.
class NoWeb : public research::IWeb {
public:
    double getResearchRate() const override { return 0; }
    void setResearchRate(double) override {}
    void addResearchRate(double) override {}
};

// The override mend: a technology that had ties to the overridden definition never reaches a freed definition or
// tie, neither through its ties nor in a level event (the ASan build shows any stale read).
TEST_F(SubSystemsFile, TiesStayValidAcrossAnOverride)
{
    // Two ties lead to Armory, at levels 1 and 2, so taking back only the first one found would
    // leave a count of 1 below.
    loadSubSystems("System: Plate\nName: Old Plate\nTied To: Armory 1, Armory 2, Optics 1\n");
    loadSubSystems("System-Override: Plate\nName: New Plate\nTied To: Optics 3\n");
    research::IWebItemDesc* optics = findTechnology(L"Optics");
    ASSERT_EQ(optics->getTieCount(), 1u);
    // The old tie to Optics had level 1. The 3 shows that the tie is the one of the new block.
    EXPECT_EQ(optics->getTie(0)->level, 3);
    EXPECT_EQ(optics->getTie(0)->system, findSubSystemDef(L"Plate"));
    EXPECT_EQ(findSubSystemDef(L"Plate")->ties.size(), 1u);
    EXPECT_EQ(findTechnology(L"Armory")->getTieCount(), 0u);
    auto event = std::make_unique<ReadTies>();
    // Taken before the event is moved into the technology, which owns it from then on. The
    // reference stays good because moving the pointer does not move the object.
    ReadTies& reader = *event;
    optics->addLevelEvent(2, std::move(event));
    NoWeb web;
    ItemOf item(optics);
    // Fired at level 2, the level the event was added for. One tie and one firing give exactly one
    // name, and it must be the one from the override block.
    optics->fireLevelEvents(web, item, 2);
    EXPECT_EQ(reader.names, (std::vector<std::wstring>{L"New Plate"}));
}

TEST_F(SubSystemsFile, AListLeftOpenReachesTheNextBlock)
{
    // The comma after Ore[1] keeps the cost list open, and the list writes to whatever definition
    // is current. Gas therefore goes to B. An open effect list behaves differently here, since the
    // new definition has no effect yet, and ends in S005.
    const std::string text = loadSubSystems("System: A\nCosts: Ore[1],\nSystem: B\nGas[2]\n");
    EXPECT_EQ(def(L"A").costs.size(), 1u);
    EXPECT_EQ(def(L"B").costs.size(), 1u) << "the state is not reset by a System line";
    EXPECT_EQ(text.find("S006"), std::string::npos) << text;
}

TEST_F(SubSystemsFile, EmitsAndRejectedKeysSkipTheirLines)
{
    const std::string text = loadSubSystems("System: A\nEmits: smoke\nthick\nblack\n"
                                            "Provides: Nothing\nstray\n"
                                            "Equips To: Side\nmore\n"
                                            "Tags: Kept\nloose\n");
    // Tags was accepted and ended the skipping, so the loose line after it counts as invalid
    // again.
    EXPECT_NE(text.find(at(10) + " warning S006"), std::string::npos) << "a keyword ends the skipping\n" << text;
    EXPECT_EQ(text.find(at(3) + " warning"), std::string::npos) << text;
    EXPECT_EQ(text.find(at(6) + " warning"), std::string::npos) << text;
    EXPECT_EQ(text.find(at(8) + " warning"), std::string::npos) << text;
    EXPECT_TRUE(def(L"A").hasTag(L"Kept"));
}

} // namespace
