// The least design side that ships and planets use: definitions with their standard values and ids, instances
// with their requirements, consumption and save record, the damage lists of a layout, and a ship built from a
// real layout taking a hit on the side it faces.
#include <fstream>

#include "empire/empire_design_link.h"
#include "design/design_universe_link.h"
#include "design/effects/effect.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "design/internal/sys_ref_links.h"
#include "foundation/named_values.h"
#include "foundation/save_file.h"
#include "tests/support/temp_home.h"
#include "tests/universe/universe_fixture.h"
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/habitation.h"
#include "universe/hulled.h"

using namespace qvtest;

namespace {

class Designs : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        installUniverseDesignLink();
        // No empire library here, whatever an earlier suite of this program left installed: an unowned planet then
        // builds its structures plainly (with an owner they would read the planet's scale).
        empireLink.install(nullptr);
    }
    void TearDown() override
    {
        UniverseTest::TearDown();
        clearSubSystemDefs();
        designLink.install(nullptr);
        // The empire library's half goes with it: an empire freed later gives its designs back through
        // the link above, so a layout made through the other half alone would never be freed.
        empireDesigns.install(nullptr);
    }

    // A registered, completed definition whose hit points are 10 times its scale.
    SubSystemDef* define(const std::wstring& name, int32_t damageOrder = 0)
    {
        auto d = std::make_unique<SubSystemDef>();
        d->addValue(L"Durability", L"Scale * 10");
        d->damageOrder = damageOrder;
        d->finalize();
        return registerSubSystemDef(name, std::move(d));
    }
    std::unique_ptr<subSystem> instance(const SubSystemDef& d, float scale = 1)
    {
        NameSpaces spaces;
        NamedValues vars;
        vars.set(L"Scale", scale);
        spaces.setSpace(&vars, std::wstring(1, wchar_t(1)));
        auto made = std::make_unique<subSystem>(d, spaces);
        made->scale = scale;
        return made;
    }
    hull_list::slot slot(const SubSystemDef& d, float x, float y)
    {
        hull_list::slot s;
        s.instance = instance(d);
        s.position = irr::core::vector2df(x, y);
        return s;
    }
};

TEST_F(Designs, IdsComeFromTheNamesUnitsAndNeverCollide)
{
    EXPECT_EQ(subSystemIdOf(L"Hull"), uint32_t('H' | 'u' << 8 | 'l' << 16 | 'l' << 24));
    EXPECT_EQ(subSystemIdOf(L"Armor"), uint32_t('A' | 'r' << 8 | 'r' << 16 | 'o' << 24));
    EXPECT_EQ(subSystemIdOf(L"Ab"), uint32_t('A' | 'b' << 8));
    EXPECT_EQ(subSystemIdOf(L""), 0u);
    SubSystemDef* first = define(L"Armor");
    SubSystemDef* second = define(L"Arxxror"); // same first two and last two units
    EXPECT_EQ(second->ID, first->ID + 1);
    EXPECT_EQ(findSubSystemDefByID(first->ID), first);
    EXPECT_EQ(define(L"Armor"), nullptr) << "a name is registered once";
}

TEST_F(Designs, StandardValuesGetTheirDefaultsAndAliases)
{
    SubSystemDef* d = define(L"Plate");
    auto made = instance(*d, 2);
    EXPECT_FLOAT_EQ(made->get_maxHP(), 20.f);
    EXPECT_FLOAT_EQ(made->get_size(), 2.f) << "Size defaults to the scale";
    EXPECT_FLOAT_EQ(made->get_mass(), 2.f) << "Mass defaults to the size";
    EXPECT_FLOAT_EQ(made->get_level(), 1.f);
    EXPECT_FLOAT_EQ(made->value(L"{D}"), 20.f);
    EXPECT_TRUE(made->valid);
}

// When the second of three consumptions cannot be paid, the first is given back and the third never charged; the
// subsystem is disabled, and comes back once it can pay again.
TEST_F(Designs, ATickChargesConsumptionOrDisables)
{
    auto d = std::make_unique<SubSystemDef>();
    for (const wchar_t* resource : {L"Fuel", L"Ore", L"Water"})
        d->consumption.getOrAdd(resource).value = makeFormula(L"2");
    d->finalize();
    SubSystemDef* def = registerSubSystemDef(L"Refinery", std::move(d));
    auto made = instance(*def);
    auto* object = new CountingObject();
    object->getOrCreateState(L"Fuel").val = 10;
    object->getOrCreateState(L"Ore").val = 1;
    object->getOrCreateState(L"Water").val = 10;
    SysRef ref;
    EffectEvent event(object, 1.f, nullptr); // one second
    made->tick(event, ref);
    EXPECT_EQ(ref.state, SS_Disabled);
    EXPECT_FLOAT_EQ(object->findState(L"Fuel")->val, 10.f);
    EXPECT_FLOAT_EQ(object->findState(L"Water")->val, 10.f);
    object->getOrCreateState(L"Ore").val = 5;
    made->tick(event, ref);
    EXPECT_EQ(ref.state, SS_Active);
    made->tick(event, ref);
    EXPECT_FLOAT_EQ(object->findState(L"Ore")->val, 3.f);
    EXPECT_FLOAT_EQ(object->findState(L"Fuel")->val, 8.f);
    object->kill(true);
}

TEST_F(Designs, AnInstanceSavesAndLoadsToTheSameValues)
{
    SubSystemDef* d = define(L"Plate");
    auto saved = instance(*d, 3);
    effector e;
    e.range = 250;
    e.potentialDamage = 12;
    saved->effectors.push_back(e);
    const_cast<SubSystemDef*>(d)->effectors.resize(1);
    TempHome home;
    const std::string file = (home.path() / "i.qvs").string();
    {
        SaveFileWriter out(file);
        out.writeDescription(L"Test", L"now");
        saved->save(out);
        ASSERT_TRUE(out.commit());
    }
    SaveFileReader in(file);
    in.readDescription();
    std::unique_ptr<subSystem> loaded = subSystem::load(in);
    EXPECT_EQ(loaded->type, d);
    EXPECT_FLOAT_EQ(loaded->scale, 3.f);
    EXPECT_EQ(loaded->values, saved->values);
    ASSERT_EQ(loaded->effectors.size(), 1u);
    EXPECT_FLOAT_EQ(loaded->effectors[0].range, 250.f);
    EXPECT_FLOAT_EQ(loaded->effectors[0].potentialDamage, 12.f);
    EXPECT_EQ(in.bytesLeft(), 0u);
}

// Each side lists the subsystems by damage order, the nearer to its impact point first where orders tie.
TEST_F(Designs, EachSideListsTheNearestFirstWithinADamageOrder)
{
    SubSystemDef* plate = define(L"Plate", 1);
    SubSystemDef* core = define(L"Core", 5);
    std::vector<hull_list::slot> slots;
    slots.push_back(slot(*plate, 3, 0));  // 0: front
    slots.push_back(slot(*plate, 0, -3)); // 1
    slots.push_back(slot(*plate, -3, 0)); // 2: back
    slots.push_back(slot(*plate, 0, 3));  // 3
    slots.push_back(slot(*core, 0, 0));   // 4: last on every side
    auto* layout = new hull_list(nullptr, 4, std::move(slots));
    struct Case {
        irr::core::vector2df point;
        int first;
    } cases[] = {{{4, 0}, 0}, {{0, -4}, 1}, {{-4, 0}, 2}, {{0, 4}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("point " + std::to_string(c.point.X) + "," + std::to_string(c.point.Y));
        const std::vector<int>* list = layout->damageList(c.point, false);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 5u);
        EXPECT_EQ(list->front(), c.first) << c.point.X << "," << c.point.Y;
        EXPECT_EQ(list->back(), 4);
        EXPECT_TRUE(layout->damageList(c.point, true)->empty()) << "no subsystem reacts before damage";
    }
    EXPECT_EQ(layout->damageList({1, 1}, false), nullptr);
    EXPECT_FLOAT_EQ(layout->linearSize, 2.f);
    layout->drop();
}

// What ships read of a layout is taken from the layout as each way of making one finishes: a way that forgot it
// would give its ships no subsystems, no mass and no damage lists.
TEST_F(Designs, EveryWayOfMakingALayoutGivesItsRecord)
{
    SubSystemDef* plate = define(L"Plate", 1);
    SubSystemDef* gun = define(L"Gun", 2);
    plate->tickRate = TR_2;
    gun->tickRate = TR_Always;
    gun->hasWeapon = true;
    gun->effectors.resize(1);
    std::vector<hull_list::slot> slots;
    slots.push_back(slot(*plate, 3, 0));
    slots.push_back(slot(*gun, -3, 0));
    slots.back().instance->effectors.resize(1);
    DesignSettings settings;
    settings.allowPlanetTargets = false;
    settings.multiTarget = false;
    hull_list* made = new hull_list(nullptr, 9, std::move(slots), settings);
    made->name = L"Lancer";
    hull_list* copied = hull_list::copyForEmpire(nullptr, *made);
    TempHome home;
    const std::string file = (home.path() / "layout.qvs").string();
    {
        SaveFileWriter out(file);
        out.writeDescription(L"Test", L"now");
        made->save(out);
        ASSERT_TRUE(out.commit());
    }
    SaveFileReader in(file);
    in.readDescription();
    hull_list* loaded = new hull_list(nullptr, in);

    for (hull_list* layout : {made, copied, loaded}) {
        SCOPED_TRACE(layout == made ? "made" : layout == copied ? "copied" : "loaded");
        const DesignRecord& r = layout->record();
        ASSERT_EQ(r.slots.size(), 2u);
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_EQ(r.slots[i].instance, layout->slots[i].instance.get()) << i;
            EXPECT_EQ(r.slots[i].position, layout->slots[i].position) << i;
            EXPECT_EQ(r.slots[i].facts.definition, i == 0 ? plate : gun) << i;
        }
        EXPECT_EQ(r.slots[0].facts.effectorCount, 0u);
        EXPECT_EQ(r.slots[1].facts.effectorCount, 1u);
        EXPECT_EQ(r.slots[1].facts.tickRate, TR_Always);
        EXPECT_EQ(r.idleTickRates, (1u << TR_10) | (1u << TR_4) | (1u << TR_1)) << "the rates no slot ticks at";
        EXPECT_TRUE(r.slots[1].facts.providesWeapon);
        EXPECT_EQ(r.effectorSubsystems, 1u);
        for (size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(r.damageLists[k].indices, layout->damageLists[k].data()) << "the layout's own list " << k;
            EXPECT_EQ(r.damageLists[k].count, layout->damageLists[k].size()) << k;
        }
        EXPECT_EQ(r.damageList({4, 0}, false).count, 2u);
        EXPECT_EQ(r.damageList({1, 1}, false).count, 0u) << "no side there";
        EXPECT_TRUE(r.mayTargetShips);
        EXPECT_FALSE(r.mayTargetPlanets);
        EXPECT_FALSE(r.multiTarget);
        EXPECT_DOUBLE_EQ(r.mass, layout->mass);
        EXPECT_FLOAT_EQ(r.scale, 9.f);
        EXPECT_FLOAT_EQ(r.linearSize, 3.f);
        EXPECT_EQ(r.roleCode, layout->roleCode);
        EXPECT_EQ(r.name, &layout->name) << "renames show through";
    }
    loaded->drop();
    copied->drop();
    made->drop();
}

// A hit from the side of the ship at its +x (facing 3) reaches the plate on the layout's (0, -4) side.
TEST_F(Designs, AShipBuiltFromALayoutTakesAHitOnTheSideItFaces)
{
    SubSystemDef* plate = define(L"Plate", 1);
    std::vector<hull_list::slot> slots;
    slots.push_back(slot(*plate, 3, 0));
    slots.push_back(slot(*plate, 0, -3));
    slots.push_back(slot(*plate, -3, 0));
    slots.push_back(slot(*plate, 0, 3));
    auto* layout = new hull_list(nullptr, 1, std::move(slots));
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    auto* ship = new objHulled(nullptr, nullptr, layout);
    layout->drop(); // the ship holds it now
    ship->setParent(g.getSystem(0));
    CountingObject* shooter = addObject(g.getSystem(0), {100, 0, 0});
    EXPECT_EQ(damageFacing(ship->position, 0, shooter->position), 3);
    ScopedEvent hit(shooter, nullptr, 4);
    ASSERT_NE(hit.get(), nullptr);
    ship->damage(*hit.get());
    EXPECT_FLOAT_EQ(ship->getSubSystem(1)->HP, 6.f);
    for (unsigned i : {0u, 2u, 3u})
        EXPECT_FLOAT_EQ(ship->getSubSystem(i)->HP, 10.f) << i;
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->val, 4.f);
}

// Link values: -1 none, 0 or more the slot itself, -2 or less the slot -v-2.
TEST_F(Designs, SubsystemRecordsFindTheSlotsTheirDesignLinks)
{
    SubSystemDef* plate = define(L"Plate");
    std::vector<hull_list::slot> slots;
    for (int link : {-1, -3, 0, 9})
        slots.emplace_back(slot(*plate, 0, 0)).link = link;
    auto* layout = new hull_list(nullptr, 1, std::move(slots));
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    auto* ship = new objHulled(nullptr, nullptr, layout);
    layout->drop();
    ship->setParent(g.getSystem(0));
    SysRef* records[4];
    for (unsigned i = 0; i < 4; ++i)
        records[i] = ship->getSubSystem(i);
    EXPECT_FALSE(isLink(ship, records[0]));
    EXPECT_EQ(getLinked(ship, records[0]), nullptr);
    EXPECT_FALSE(isLink(ship, records[1]));
    EXPECT_EQ(getLinked(ship, records[1]), records[1]) << "-3 is slot 1";
    EXPECT_TRUE(isLink(ship, records[2]));
    EXPECT_EQ(getLinked(ship, records[2]), records[0]);
    EXPECT_EQ(getLinked(ship, records[3]), nullptr) << "a slot outside the ship";
    SysRef stranger;
    EXPECT_FALSE(isLink(ship, &stranger));
    EXPECT_EQ(getLinked(ship, &stranger), nullptr);
}

TEST_F(Designs, APlanetBuildsItsStructuresFromDefinitions)
{
    SubSystemDef* mine = define(L"Mine");
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    auto* planet = new objHabitation(nullptr, nullptr);
    planet->setParent(g.getSystem(0));
    planet->setStructureSpace(2);
    planet->addStructure(mine);
    ASSERT_EQ(planet->getStructureTotal(), 1u);
    EXPECT_FLOAT_EQ(planet->getStructure(0).ref.HP, 10.f);
    EXPECT_EQ(planet->getStructureCount(mine), 1);
}

} // namespace
