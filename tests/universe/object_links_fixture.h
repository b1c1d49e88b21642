// Stand-ins for the libraries above the universe that planets and ships reach through their links: empires,
// designs with subsystems and effectors, AI handlers, effects and graphics. Each records what it was asked, so
// that the tests can see the rules of the planet and ship code alone.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/save_file.h"
#include "tests/universe/idle_ai.h"
#include "tests/universe/universe_fixture.h"
#include "universe/constructible.h"
#include "universe/design_link.h"
#include "universe/effect_link.h"
#include "universe/empire_link.h"
#include "universe/graphics_link.h"
#include "universe/object_graphics.h"
#include "universe/object_owner.h"
#include "universe/order_link.h"
#include "universe/sys_ref.h"

namespace qvtest {

class FakeEmpires;

// Empires 1 and 2 are real; 255 is the special empire that owns derelicts and free planets. The tests name each by
// the `empire*` that the universe hands upwards: a token of the record's address, never dereferenced.
class FakeEmpireRecord : public ObjectOwner {
public:
    FakeEmpireRecord(FakeEmpires& all, int recordID, bool isReal);

    bool isValid() const override { return valid; }
    unsigned char ownerID() const override { return (unsigned char)id; }
    const wchar_t* ownerName() const override { return L"empire"; }
    unsigned ownBit() const override { return valid ? 1u << id : 0; }
    unsigned visionBits() const override { return ~0u; }
    unsigned enemyBits() const override { return enemies; }
    unsigned metBits() const override { return 0; }
    bool seesEverything() const override;
    bool alliedWith(const empire* other) const override { return other == asEmpire(); }
    void registerObject(generic_object* object) override;
    void unregisterObject(generic_object* object) override;
    void addToStat(const char* stat, int mode, double amount) override;
    void postMessage(const std::wstring& text, const char* category, int priority, double time) override;
    void reportDefenseNeed(solarSystem*, float, float) override {}
    void addMeetJob(unsigned) override {}
    float ownerSetting(const std::wstring&) const override { return 0.f; }
    hull_list* acquireForeignHull(hull_list* layout) override { return layout; }
    build_priorities* findBuildList(const std::wstring& name) const override;

    int id;
    bool valid;
    unsigned enemies = 0;

private:
    FakeEmpires& all; // where the changes are recorded
};

class FakeEmpires : public EmpireLink {
public:
    FakeEmpires();
    empire* get(int id) const;
    empire* one() const { return get(1); }
    empire* two() const { return get(2); }
    empire* special() const { return get(255); }
    // What the universe asks for facts (a viewer, a system's queries): the record of the token.
    ObjectOwner* facts(const empire* e) const;

    int empireCount() const override { return 3; }
    ObjectOwner* empireAt(int index) const override;
    ObjectOwner* empireByID(int id) const override { return facts(get(id)); }
    ObjectOwner* noOwnerEmpire() const override { return facts(special()); }
    // Not listed: what a lookup of an id no empire has yields, as the empire library's "INVALID".
    ObjectOwner* placeholderEmpire() const override { return const_cast<FakeEmpireRecord*>(&placeholderRecord); }
    ObjectOwner* playerEmpire() const override { return facts(player); }
    ObjectOwner* ownerOf(empire* e) const override { return facts(e); }

    // Gains minus losses of each empire's statistic.
    double stat(empire* e, const std::string& name) const;
    void makeEnemies(empire* a, empire* b);

    std::map<empire*, std::set<generic_object*>> registered;
    std::map<std::pair<empire*, std::string>, double> stats;
    struct Message {
        empire* to;
        std::wstring text;
        std::string category;
        int priority;
    };
    std::vector<Message> messages;
    empire* player = nullptr;
    empire* allSeeing = nullptr; // sees every object
    std::map<std::wstring, build_priorities*> buildLists; // any empire's lists by name
    std::vector<std::wstring> listLookups;

private:
    FakeEmpireRecord records[3];
    FakeEmpireRecord placeholderRecord{*this, 131, false};
};

// A handler whose queue holds order types alone, with a rating for targets; it counts its clears and design
// changes.
class FakeAI : public IdleAI {
public:
    void clearOrders(bool all) override;
    bool hasOrderOfType(unsigned type) const override;
    unsigned getOrderCount() const override { return unsigned(orders.size()); }
    float rateTarget(const generic_object*) const override { return rating; }
    void designChanged() override { ++designChanges; }
    void giveOrder(unsigned type, bool clear) override;

    bool forwarder = false;
    std::vector<int> orders;
    int clears = 0;
    int designChanges = 0;
    float rating = 1;
};

// A construction item with a given progress, which builds nothing.
class FakeItem : public constructible {
public:
    explicit FakeItem(float givenProgress = 0) : progressValue(givenProgress) {}
    void build(generic_object*) override {}
    float progress() const override { return progressValue; }

private:
    float progressValue;
};

class FakeOrders : public OrderLink {
public:
    static FakeAI* of(const ObjectAI* ai) { return static_cast<FakeAI*>(const_cast<ObjectAI*>(ai)); }

    ObjectAI* createUnitAI(generic_object* object) override { return new FakeAI; }
    ObjectAI* createForwarderAI(generic_object* object) override;
    bool evaluateBuildList(build_priorities* list, generic_object* planet) override;

    bool buildListResult = false;
    int buildListRuns = 0;
};

// A graphics object that records the explosions asked of it; the test owns it (destroy deletes nothing). As a render
// group its state is one word.
struct FakeMesh : ObjectGraphics {
    struct ShipExplosion {
        const subSystem* instance;
        float angle, spread;
    };
    std::vector<ShipExplosion> shipExplosions;
    std::vector<const subSystem*> planetExplosions;
    std::vector<std::string> particles;
    float effectValue = 0;
    bool renderGroup = false;
    uint32_t groupState = 0;

    void destroy() override {}
    void remove(bool) override {}
    void setVisible(bool) override {}
    bool isMesh() const override { return true; }
    bool isRenderGroup() const override { return renderGroup; }
    void addFleetIcon() override {}
    void removeFleetIcons() override {}
    void attachToGroup(ObjectGraphics*) override {}
    void saveRenderGroupState(SaveFileWriter& out) override { out.write(groupState); }
    void loadRenderGroupState(SaveFileReader& in) override { groupState = in.read<uint32_t>(); }
    void deselect() override {}
    void attachShipParticles(const subSystem* s, float angle, float spread) override
    {
        shipExplosions.push_back({s, angle, spread});
    }
    void attachPlanetParticles(const subSystem* s) override { planetExplosions.push_back(s); }
    void addObjectParticles(const char* name) override { particles.push_back(name); }
    float meshEffectValue() const override { return effectValue; }
    void playSound(const std::wstring&, const irr::core::vector3df&) override {}
    bool meshFacesAim() const override { return false; }
    bool meshSpriteIcon(std::wstring&, unsigned&) const override { return false; }
    bool addPlanetExtension(int, PlanetExtension&, float, float, float) override { return false; }
};

class FakeGraphics : public GraphicsLink {
public:
    static ObjectGraphics* as(FakeMesh* m) { return m; }

    // With `groupsForSystems`, every new system and galaxy gets a render group of its own from `groups`.
    void createSystemGraphics(generic_object* system) override
    {
        if (!groupsForSystems)
            return;
        groups.emplace_back().renderGroup = true;
        system->setGraphics(&groups.back());
    }

    // A registry that holds the materials named in `materials`; every other name yields the error material.
    const irr::video::SMaterial* findMaterial(const std::wstring& name) const override;
    bool isErrorMaterial(const irr::video::SMaterial* material) const override;

    std::set<std::wstring> materials;
    bool groupsForSystems = false;
    std::deque<FakeMesh> groups;
};

// A timed effect as the fake effect link makes it.
struct FakeTimed {
    EffectValue value;
    float duration, delay;
    generic_object* source;
};

class FakeEffects : public EffectLink {
public:
    timed_effect* createTimedEffect(const EffectValue& effect, generic_object* target, float duration, float delay,
                                    generic_object* source, SysRef*, SysRef*, TimedEffectFlag) override;
    bool endedAtStart(const timed_effect*) const override { return false; }
    void freeTimedEffect(timed_effect* effect) override { delete reinterpret_cast<FakeTimed*>(effect); }
    bool tickTimedEffect(timed_effect*, float) override { return false; }
    float delayLeft(const timed_effect* effect) const override
    {
        return reinterpret_cast<const FakeTimed*>(effect)->delay;
    }
    const effect_handler* findEffectByName(const std::wstring& name) const override;

    static const effect_handler* spaceDamage() { return reinterpret_cast<const effect_handler*>(&spaceDamageTag); }
    std::vector<FakeTimed> created;
    bool knowsSpaceDamage = true;

private:
    static inline int spaceDamageTag = 0;
};

// The fake design records, handed to the universe as its opaque types.
struct FakeEvent {
    generic_object* source = nullptr;
    generic_object* target = nullptr;
    float amount = 0;
    int state = ESC_NOCHANGE;
};

struct FakeEffector {
    float range = 100;
    float potential = 0;
    bool weapon = true;
    std::function<bool(generic_object* target)> condition; // none: every target passes
    std::function<float(generic_object* target)> weight;   // none: no weight functions
};

struct FakeDef {
    std::wstring name;
    std::set<std::wstring> tags;
    bool weapon = false;
    bool damageReactions = false, preDamageReactions = false;
    int rate = TR_10;
    // Runs for each reaction of the subsystem's effects.
    std::function<void(FakeEvent&, SysRef&, DamageReaction)> reaction;
    // Runs in the subsystem's tick.
    std::function<void(FakeEvent&, SysRef&)> onTick;
    float durability = 10, size = 1;
    std::vector<FakeEffector> effectors;
};

struct FakeSub {
    const FakeDef* def;
};

struct FakeLayout {
    int refs = 1;
    std::vector<FakeSub> slots;
    std::vector<irr::core::vector2df> positions;
    // Each side's lists by impact point: {damage list, pre-damage list}.
    std::map<std::pair<float, float>, std::pair<std::vector<int>, std::vector<int>>> lists;
    bool ships = true, planets = true, multi = true;
    double mass = 5;
    float scale = 2;
    int role = 5;
    empire* owner = nullptr;
    int index = -1;
    std::wstring name = L"Fake";
    // Made from the fields above when a ship takes the layout, as the design library makes its record once.
    DesignRecord record;
};

class FakeDesign : public DesignLink {
public:
    static FakeLayout* of(const hull_list* l) { return reinterpret_cast<FakeLayout*>(const_cast<hull_list*>(l)); }
    static hull_list* as(FakeLayout* l) { return reinterpret_cast<hull_list*>(l); }
    static FakeSub* of(const subSystem* s) { return reinterpret_cast<FakeSub*>(const_cast<subSystem*>(s)); }
    static const FakeDef* of(const SubSystemDef* d) { return reinterpret_cast<const FakeDef*>(d); }
    static const SubSystemDef* as(const FakeDef* d) { return reinterpret_cast<const SubSystemDef*>(d); }
    static FakeEvent& of(EffectEvent& e) { return reinterpret_cast<FakeEvent&>(e); }
    static EffectEvent& as(FakeEvent& e) { return reinterpret_cast<EffectEvent&>(e); }

    void grab(hull_list* l) override { ++of(l)->refs; }
    void drop(hull_list* l) override { --of(l)->refs; }
    const DesignRecord& designRecord(const hull_list* l) const override;
    void applyDefaultOrders(const hull_list* l, ObjectAI* ai) override;
    void applyDesignSettings(const hull_list* l, ObjectAI* ai) override { ai->stance = AIS_HoldPosition; }

    SubSystemFacts subsystemFacts(const subSystem* s) const override;
    float durability(const subSystem* s) const override { return of(s)->def->durability; }
    float sizeValue(const subSystem* s) const override { return of(s)->def->size; }
    float effectorRange(const subSystem* s, unsigned i) const override { return of(s)->def->effectors[i].range; }
    float effectorPotential(const subSystem* s, unsigned i) const override
    {
        return of(s)->def->effectors[i].potential;
    }
    bool effectorIsWeapon(const subSystem* s, unsigned i) const override { return of(s)->def->effectors[i].weapon; }
    bool hasTag(const SubSystemDef* d, const std::wstring& tag) const override;

    void onBuilt(subSystem* s, generic_object*, SysRef&) override { note("built", s); }
    void onActivate(subSystem* s, generic_object*, SysRef&) override { note("activate", s); }
    void onDeactivate(subSystem* s, generic_object*, SysRef&) override { note("deactivate", s); }
    void onConstruct(subSystem* s, generic_object*, SysRef&) override { note("construct", s); }
    void onDestruct(subSystem* s, generic_object*, SysRef&) override { note("destruct", s); }
    void onOwnerChange(subSystem* s, generic_object*, SysRef&, empire*, empire*) override { note("owner", s); }
    void tickSubSystem(subSystem* s, EffectEvent& event, SysRef& ref) override;
    void runDamageReactions(subSystem* s, EffectEvent& event, SysRef& ref, DamageReaction kind) override;

    subSystem* makeStructure(const SubSystemDef* d, generic_object*) override;
    void deleteSubSystem(subSystem* s) override;
    void saveSubSystem(const subSystem* s, SaveFileWriter& out) const override;
    subSystem* loadSubSystem(SaveFileReader& in) const override;

    bool checkTargetConditions(const subSystem* s, unsigned i, generic_object*, generic_object* target) const override;
    float evaluateTargetWeight(const subSystem* s, unsigned i, generic_object* shooter, generic_object* target,
                               bool requireWeights) const override;
    void fireEffectors(generic_object* shooter, generic_object* target, subSystem* s, SysRef&) override;

    EffectEvent* acquireEvent(generic_object* source, generic_object* target, float time) override;
    void releaseEvent(EffectEvent* event) override;
    generic_object* eventSource(const EffectEvent& e) const override { return of(const_cast<EffectEvent&>(e)).source; }
    float eventAmount(const EffectEvent& e) const override { return of(const_cast<EffectEvent&>(e)).amount; }
    void setEventAmount(EffectEvent& e, float amount) override { of(e).amount = amount; }
    int eventState(const EffectEvent& e) const override { return of(const_cast<EffectEvent&>(e)).state; }
    void setEventState(EffectEvent& e, int state) override { of(e).state = state; }

    int designIndex(const hull_list* l) const override { return of(l)->index; }
    hull_list* findDesign(const empire* owner, int index) const override;

    // "built:Armor" and the like, in call order.
    std::vector<std::string> calls;
    struct Shot {
        const FakeDef* def;
        generic_object* target;
    };
    std::vector<Shot> shots;
    std::vector<FakeLayout*> designTable; // findDesign's answers by index
    std::vector<const FakeDef*> knownDefs; // how the saved structures name their definitions
    int liveStructures = 0;
    int liveEvents = 0;

private:
    void note(const char* what, const subSystem* s);
};

// Every test starts with the fakes installed and a galaxy of two systems, and leaves nothing behind.
class ObjectLinksTest : public UniverseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A definition that lives as long as the test's objects (until the galaxy has gone).
    FakeDef& newDef(const std::wstring& name)
    {
        defs.emplace_back();
        defs.back().name = name;
        return defs.back();
    }
    // A layout of the given definitions in a row along the hull's x axis, every side listing them in order.
    FakeLayout& layoutOf(std::vector<const FakeDef*> placed);
    // Advances the object's parent clock and ticks the object by `dt`, as its system's tick would.
    void advance(generic_object* object, float dt);
    // A fresh damage event from `source` (may be null); the caller releases it with `release`.
    FakeEvent hit(generic_object* source, float amount) { return FakeEvent{source, nullptr, amount}; }
    solarSystem* system(unsigned i) { return galaxy->getSystem(i); }

    FakeEmpires empires;
    FakeOrders orders;
    FakeGraphics graphics;
    FakeEffects effects;
    FakeDesign design;
    std::vector<std::unique_ptr<FakeLayout>> layouts;
    std::deque<FakeDef> defs;
};

} // namespace qvtest
