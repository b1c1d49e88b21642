// The stand-in links of the planet and ship tests.
#include "tests/universe/object_links_fixture.h"

#include <algorithm>

#include "app/app_state.h"
#include "foundation/save_file.h"

namespace qvtest {

// The record's own address becomes its `empire*` token, so a record must stay where it was built.
// The constructor only binds `all`, because the `FakeEmpires` it refers to is itself still being
// constructed.
FakeEmpireRecord::FakeEmpireRecord(FakeEmpires& records, int recordID, bool isReal)
    : ObjectOwner(reinterpret_cast<empire*>(this)), id(recordID), valid(isReal), all(records)
{
}

// The first test matters only while `allSeeing` is null, when no record may claim full sight.
bool FakeEmpireRecord::seesEverything() const { return all.allSeeing && all.allSeeing == asEmpire(); }
// Objects are kept in a set, so registering one twice holds it once and a single unregister
// removes it.
void FakeEmpireRecord::registerObject(generic_object* object) { all.registered[asEmpire()].insert(object); }
void FakeEmpireRecord::unregisterObject(generic_object* object) { all.registered[asEmpire()].erase(object); }

void FakeEmpireRecord::addToStat(const char* stat, int mode, double amount)
{
    // Mode 1 adds and every other mode subtracts: 5 with mode 1, then 2 with mode 0, leaves 3.
    all.stats[{asEmpire(), stat}] += mode == 1 ? amount : -amount;
}

void FakeEmpireRecord::postMessage(const std::wstring& text, const char* category, int priority, double)
{
    all.messages.push_back({asEmpire(), text, category, priority});
}

build_priorities* FakeEmpireRecord::findBuildList(const std::wstring& name) const
{
    // Logged before the search, so lookups that find nothing are recorded too.
    all.listLookups.push_back(name);
    auto at = all.buildLists.find(name);
    return at == all.buildLists.end() ? nullptr : at->second;
}

// Record 255 is not valid, so `ownBit` gives 0 for it instead of shifting by 255, which a 32-bit
// mask can't do.
FakeEmpires::FakeEmpires() : records{{*this, 1, true}, {*this, 2, true}, {*this, 255, false}} {}

empire* FakeEmpires::get(int id) const
{
    for (const FakeEmpireRecord& r : records)
        if (r.id == id)
            return r.asEmpire();
    return nullptr;
}

// Tokens are compared, not followed. A null or unknown token gives null, and so `empireByID` gives
// null for an id outside `records`, including the placeholder's 131.
ObjectOwner* FakeEmpires::facts(const empire* e) const
{
    for (const FakeEmpireRecord& r : records)
        if (e && r.asEmpire() == e)
            return const_cast<FakeEmpireRecord*>(&r);
    return e && placeholderRecord.asEmpire() == e ? const_cast<FakeEmpireRecord*>(&placeholderRecord) : nullptr;
}

// Takes a position from 0 to 2, not an id: index 2 is empire 255. The index is not checked.
ObjectOwner* FakeEmpires::empireAt(int index) const { return const_cast<FakeEmpireRecord*>(&records[index]); }

// Both tokens must belong to this object, since the looked-up records are used without a null
// check. For empires 1 and 2, the first gains bit value 4 and the second bit value 2.
void FakeEmpires::makeEnemies(empire* a, empire* b)
{
    auto* first = static_cast<FakeEmpireRecord*>(facts(a));
    auto* second = static_cast<FakeEmpireRecord*>(facts(b));
    first->enemies |= second->ownBit();
    second->enemies |= first->ownBit();
}

double FakeEmpires::stat(empire* e, const std::string& name) const
{
    auto at = stats.find({e, name});
    return at == stats.end() ? 0 : at->second;
}

void FakeAI::clearOrders(bool)
{
    orders.clear();
    ++clears;
}

bool FakeAI::hasOrderOfType(unsigned type) const
{
    return std::find(orders.begin(), orders.end(), int(type)) != orders.end();
}

void FakeAI::giveOrder(unsigned type, bool clear)
{
    // Empties the queue directly, so `clears` counts calls to `clearOrders` alone.
    if (clear)
        orders.clear();
    orders.push_back(int(type));
}

ObjectAI* FakeOrders::createForwarderAI(generic_object*)
{
    auto* ai = new FakeAI;
    ai->forwarder = true;
    return ai;
}

bool FakeOrders::evaluateBuildList(build_priorities*, generic_object*)
{
    ++buildListRuns;
    return buildListResult;
}

namespace {
// Each material the fake registry holds is one of these; everything else is the error material.
irr::video::SMaterial* const errorMaterial = reinterpret_cast<irr::video::SMaterial*>(std::uintptr_t(16));
// These two addresses only have to differ and be non-null. Every held name shares this one, so a
// test can tell found from missing but not which material was found.
irr::video::SMaterial* const heldMaterial = reinterpret_cast<irr::video::SMaterial*>(std::uintptr_t(32));
} // namespace

const irr::video::SMaterial* FakeGraphics::findMaterial(const std::wstring& name) const
{
    return materials.count(name) ? heldMaterial : errorMaterial;
}

bool FakeGraphics::isErrorMaterial(const irr::video::SMaterial* material) const { return material == errorMaterial; }

timed_effect* FakeEffects::createTimedEffect(const EffectValue& effect, generic_object*, float duration, float delay,
                                             generic_object* source, SysRef*, SysRef*, TimedEffectFlag)
{
    created.push_back({effect, duration, delay, source});
    // The caller gets a separate heap copy, which `freeTimedEffect` deletes; the entry in
    // `created` remains for the test to read.
    return reinterpret_cast<timed_effect*>(new FakeTimed{effect, duration, delay, source});
}

const effect_handler* FakeEffects::findEffectByName(const std::wstring& name) const
{
    return name == L"SpaceDamage" && knowsSpaceDamage ? spaceDamage() : nullptr;
}

// Rebuilds the layout's one record on every call, so changed layout fields show up at the next
// call. The record points into the layout's slots, lists and name; growing those vectors leaves
// earlier pointers stale until then.
const DesignRecord& FakeDesign::designRecord(const hull_list* l) const
{
    FakeLayout& layout = *of(l);
    DesignRecord& r = layout.record;
    r.slots.clear();
    r.effectorSubsystems = 0;
    for (size_t i = 0; i < layout.slots.size(); ++i) {
        subSystem* instance = reinterpret_cast<subSystem*>(&layout.slots[i]);
        const irr::core::vector2df at = i < layout.positions.size() ? layout.positions[i] : irr::core::vector2df();
        r.slots.push_back({instance, at, subsystemFacts(instance)});
        // Counts subsystems that have effectors, not effectors: one with three adds 1.
        r.effectorSubsystems += layout.slots[i].def->effectors.empty() ? 0 : 1;
    }
    r.findIdleTickRates();
    for (unsigned side = 0; side < 4; ++side) {
        const irr::core::vector2df points[4] = {{4, 0}, {0, -4}, {-4, 0}, {0, 4}};
        // The lookup needs the exact coordinates. Side 1 is (0, -4) and fills entries 2 and 3,
        // damage list first, then pre-damage list.
        auto at = layout.lists.find({points[side].X, points[side].Y});
        // Cleared before the lookup, so a side without lists doesn't keep those of the previous
        // call.
        r.damageLists[side * 2] = {};
        r.damageLists[side * 2 + 1] = {};
        if (at == layout.lists.end())
            continue;
        r.damageLists[side * 2] = {at->second.first.data(), unsigned(at->second.first.size())};
        r.damageLists[side * 2 + 1] = {at->second.second.data(), unsigned(at->second.second.size())};
    }
    r.mayTargetShips = layout.ships;
    r.mayTargetPlanets = layout.planets;
    r.multiTarget = layout.multi;
    r.mass = layout.mass;
    r.scale = layout.scale;
    r.roleCode = layout.role;
    r.owner = layout.owner;
    r.name = &layout.name;
    return r;
}

SubSystemFacts FakeDesign::subsystemFacts(const subSystem* s) const
{
    SubSystemFacts facts;
    if (!s)
        return facts;
    const FakeDef& d = *of(s)->def;
    facts.definition = as(&d);
    facts.effectorCount = unsigned(d.effectors.size());
    facts.tickRate = d.rate;
    facts.providesWeapon = d.weapon;
    facts.hasDamageReactions = d.damageReactions;
    facts.hasPreDamageReactions = d.preDamageReactions;
    return facts;
}

void FakeDesign::applyDefaultOrders(const hull_list*, ObjectAI* ai)
{
    calls.push_back("defaultOrders");
    FakeOrders::of(ai)->orders = {99};
}

bool FakeDesign::hasTag(const SubSystemDef* d, const std::wstring& tag) const { return d && of(d)->tags.count(tag); }

void FakeDesign::note(const char* what, const subSystem* s)
{
    // Narrows character by character, so definition names should be plain ASCII.
    std::string name(of(s)->def->name.begin(), of(s)->def->name.end());
    calls.push_back(std::string(what) + ":" + name);
}

void FakeDesign::tickSubSystem(subSystem* s, EffectEvent& event, SysRef& ref)
{
    char text[64];
    // The amount is logged before `onTick` can change it; 2.5 for "Armor" gives "tick:Armor:2.50".
    std::snprintf(text, sizeof text, "%.2f", double(of(event).amount));
    std::string name(of(s)->def->name.begin(), of(s)->def->name.end());
    calls.push_back("tick:" + name + ":" + text);
    if (of(s)->def->onTick)
        of(s)->def->onTick(of(event), ref);
}

void FakeDesign::runDamageReactions(subSystem* s, EffectEvent& event, SysRef& ref, DamageReaction kind)
{
    note(kind == DamageReaction::global ? "global" : "reaction", s);
    if (of(s)->def->reaction)
        of(s)->def->reaction(of(event), ref, kind);
}

subSystem* FakeDesign::makeStructure(const SubSystemDef* d, generic_object*)
{
    ++liveStructures;
    return reinterpret_cast<subSystem*>(new FakeSub{of(d)});
}

// Only for instances from `makeStructure`, which are allocated singly; a layout's slots live
// inside a vector.
void FakeDesign::deleteSubSystem(subSystem* s)
{
    if (!s)
        return;
    --liveStructures;
    delete of(s);
}

void FakeDesign::saveSubSystem(const subSystem* s, SaveFileWriter& out) const
{
    auto at = std::find(knownDefs.begin(), knownDefs.end(), of(s)->def);
    // Saves the position in `knownDefs`. An unlisted definition writes the list's size, which
    // `loadSubSystem` rejects if the list is unchanged: with three known, 3 is written and throws.
    out.write(uint32_t(at - knownDefs.begin()));
}

subSystem* FakeDesign::loadSubSystem(SaveFileReader& in) const
{
    const uint32_t index = in.read<uint32_t>();
    if (index >= knownDefs.size())
        throw SaveFileError(6, "Invalid Sub System ID");
    return const_cast<FakeDesign*>(this)->makeStructure(as(knownDefs[index]), nullptr);
}

bool FakeDesign::checkTargetConditions(const subSystem* s, unsigned i, generic_object*, generic_object* target) const
{
    const FakeEffector& e = of(s)->def->effectors[i];
    return !e.condition || e.condition(target);
}

// A null or refused target weighs 0. An effector without a weight function gives 1, or 0 when
// `requireWeights` is set.
float FakeDesign::evaluateTargetWeight(const subSystem* s, unsigned i, generic_object* shooter,
                                       generic_object* target, bool requireWeights) const
{
    if (!target || !checkTargetConditions(s, i, shooter, target))
        return 0;
    const FakeEffector& e = of(s)->def->effectors[i];
    if (!e.weight)
        return requireWeights ? 0.f : 1.f;
    return e.weight(target);
}

void FakeDesign::fireEffectors(generic_object*, generic_object* target, subSystem* s, SysRef&)
{
    shots.push_back({of(s)->def, target});
}

// Holds one reference to each distinct object, so a source that targets itself is counted once.
// `time` is stored as the event's amount.
EffectEvent* FakeDesign::acquireEvent(generic_object* source, generic_object* target, float time)
{
    ++liveEvents;
    if (source)
        source->addRef();
    if (target && target != source)
        target->addRef();
    return &as(*new FakeEvent{source, target, time});
}

void FakeDesign::releaseEvent(EffectEvent* event)
{
    --liveEvents;
    // Mirrors `acquireEvent`, so source and target must not be swapped in between, or the
    // reference counts go wrong.
    FakeEvent* e = &of(*event);
    if (e->target && e->target != e->source)
        releaseObject(e->target);
    if (e->source)
        releaseObject(e->source);
    delete e;
}

hull_list* FakeDesign::findDesign(const empire*, int index) const
{
    return index >= 0 && size_t(index) < designTable.size() ? as(designTable[size_t(index)]) : nullptr;
}

void ObjectLinksTest::SetUp()
{
    UniverseTest::SetUp();
    // The links go in before `makeGalaxy`, so that objects created there already reach the fakes.
    empireLink.install(&empires);
    orderLink.install(&orders);
    graphicsLink.install(&graphics);
    effectLink.install(&effects);
    designLink.install(&design);
    appState.gameStarted.store(true);
    makeGalaxy({{0, 0, 0}, {5000, 0, 0}});
}

void ObjectLinksTest::TearDown()
{
    appState.gameStarted.store(false); // as a session's teardown clears it before the galaxy goes
    // The galaxy goes while the fakes are still installed, so its releases are counted; the checks
    // and uninstalling follow.
    UniverseTest::TearDown();
    EXPECT_EQ(design.liveStructures, 0) << "a structure instance outlived its planet";
    EXPECT_EQ(design.liveEvents, 0) << "an event was never released";
    // One reference is the layout's initial count, so anything else means an unmatched `grab` or
    // `drop`.
    for (const auto& layout : layouts)
        EXPECT_EQ(layout->refs, 1) << "a ship kept its design";
    designLink.install(nullptr);
    effectLink.install(nullptr);
    graphicsLink.install(nullptr);
    orderLink.install(nullptr);
    empireLink.install(nullptr);
}

// Three definitions sit at x = 0, 1 and 2, and each side lists {0, 1, 2} for both kinds of damage.
// The returned reference stays valid as more layouts are added, because each is allocated
// separately.
FakeLayout& ObjectLinksTest::layoutOf(std::vector<const FakeDef*> placed)
{
    layouts.push_back(std::make_unique<FakeLayout>());
    FakeLayout& layout = *layouts.back();
    std::vector<int> order;
    for (size_t i = 0; i < placed.size(); ++i) {
        layout.slots.push_back({placed[i]});
        layout.positions.push_back({float(i), 0});
        order.push_back(int(i));
    }
    for (auto point : {std::pair<float, float>{4, 0}, {0, 4}, {-4, 0}, {0, -4}})
        layout.lists[point] = {order, order};
    return layout;
}

void ObjectLinksTest::advance(generic_object* object, float dt)
{
    // The parent's clock moves first, so the object's tick sees the new time. Siblings are not
    // ticked, and an object without a parent just ticks.
    if (generic_object* parent = object->getParent())
        parent->time += dt;
    object->tick(dt);
}

} // namespace qvtest
