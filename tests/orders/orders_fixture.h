// Shared pieces of the order tests: one system with ships of two empires, ships' designs and weapon ranges as the
// test sets them, scripted stand-in orders, and save files written and read back.
#pragma once
#include <fstream>
#include <functional>
#include <map>

#include "app/app_state.h"
#include "empire/empire_design_link.h"
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/universe_empire_link.h"
#include "foundation/common_strings.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "orders/internal/order_kinds.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "design/design_universe_link.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "foundation/named_values.h"
#include "universe/hulled.h"
#include "orders/internal/universe_order_link.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/universe/mover_fixture.h"
#include "universe/design_link.h"
#include "universe/order_link.h"

namespace qvtest {

// An order that does what the test says: each step returns the next result of its script (the last one repeats)
// and records the tick it ran in.
class ScriptedOrder : public Order {
public:
    ScriptedOrder(std::vector<int> script, bool isPassiveOrder = false, bool isAutomationOrder = false,
                  unsigned kind = 0)
        : results(std::move(script)), passive(isPassiveOrder), automation(isAutomationOrder), type(kind)
    {
    }
    bool isPassive() const override { return passive; }
    bool isAutomation() const override { return automation; }
    unsigned getType() const override { return type; }
    int execute(generic_object* unit) override
    {
        ++steps;
        if (onStep)
            onStep(unit);
        const int result = results[std::min(size_t(steps - 1), results.size() - 1)];
        return result;
    }
    std::unique_ptr<Order> clone() const override
    {
        return std::make_unique<ScriptedOrder>(results, passive, automation, type);
    }
    ~ScriptedOrder() override
    {
        if (deleted)
            *deleted = true;
    }

    std::vector<int> results;
    bool passive, automation;
    unsigned type;
    int steps = 0;
    std::function<void(generic_object*)> onStep;
    bool* deleted = nullptr; // set when the order goes
};

class OrdersTest : public MoverTest {
protected:
    void SetUp() override
    {
        MoverTest::SetUp();
        installUniverseEmpireLink();
        installUniverseOrderLink();
        registerMovementOrderKinds();
        installUniverseDesignLink();
        empires = std::make_unique<GameEmpires>();
        us = empires->add(1, L"Us", true);
        them = empires->add(2, L"Them");
        setPlayerEmpire(us);
    }
    void TearDown() override
    {
        MoverTest::TearDown();
        clearPostLoadSteps();
        clearLoadCommonStrings();
        empires.reset();
        clearSubSystemDefs();
        designLink.install(nullptr);
        // The empire library's half goes with it: an empire freed later gives its designs back through
        // the link above, so a layout made through the other half alone would never be freed.
        empireDesigns.install(nullptr);
        empireLink.install(nullptr);
        orderLink.install(nullptr);
        appState.galaxyLive.store(false);
    }

    // A ship of the owner, of a design of its own with the settings given (and a weapon of that range when the
    // range is above 0), with a free-flight mover of the given thrust; its mass is 1, so acceleration = thrust.
    objHulled* ship(const irr::core::vector3df& at, empire* owner, float thrust = 10, float radius = 1,
                    const DesignSettings& settings = {}, float weaponRange = 0)
    {
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(thrust);
        // As the ship maker does: the ship holds where it was made until an order moves it (a mover's own
        // destination is the galaxy's centre, far out of the test's system).
        mover->setDestination(system->getPosition() + at);
        hull_list* layout = new hull_list(nullptr, 1, weaponSlots(weaponRange), settings);
        auto* body = new objHulled(std::move(mover), owner, layout);
        layout->drop(); // the ship holds it
        body->setBaseMass(1);
        body->radius = radius;
        body->setParent(system);
        body->position = at;
        return body;
    }
    // Gives the ship's design another role (5 combat, 6 carrier, 0 civilian, ...), as if it had been made with it:
    // the layout's field and the record ships read, which the design library otherwise fills once, when it makes
    // the layout. Before the ship is counted anywhere that the role matters.
    static void setRole(objHulled* unit, int role)
    {
        unit->getHull()->roleCode = role;
        const_cast<DesignRecord&>(unit->getHull()->record()).roleCode = role;
    }
    // A carrier: a ship with bays of the given capacity.
    objHulled* carrier(const irr::core::vector3df& at, empire* owner, float capacity, float thrust = 0,
                       float radius = 5)
    {
        objHulled* body = ship(at, owner, thrust, radius);
        body->bayCapacity = capacity;
        return body;
    }
    // The settings of the ship's design, which the test may change as it goes.
    static DesignSettings& settingsOf(generic_object* ship) { return static_cast<objHulled*>(ship)->getHull()->settings; }
    static UnitAI& aiOf(generic_object* object) { return *static_cast<UnitAI*>(object->getAI()); }

    // Ticks the system `count` times, each `step` seconds of game time later.
    void run(int count, float step = 0.05f)
    {
        for (int i = 0; i < count; ++i) {
            setGameTime(currentGameTime() + step);
            system->tick(step);
        }
    }
    // Ticks until `done` holds, at most `limit` ticks; false when it never did.
    bool runUntil(const std::function<bool()>& done, int limit, float step = 0.05f)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            run(1, step);
        }
        return done();
    }

    // A save file whose body `write` writes, read back by `read` (with the fix-up steps run after it).
    std::string saveBytes(const std::function<void(SaveFileWriter&)>& write)
    {
        {
            SaveFileWriter out(file());
            write(out);
            EXPECT_TRUE(out.commit());
        }
        return readFileBytes(file());
    }
    // `table` stands in for the file's common-string section (all interned strings when empty).
    void loadBack(const std::function<void(SaveFileReader&)>& read, int32_t version = saveFileCurrentVersion,
                  const std::vector<const std::wstring*>& table = {})
    {
        if (version != saveFileCurrentVersion) {
            std::fstream patch(file(), std::ios::in | std::ios::out | std::ios::binary);
            patch.seekp(4);
            patch.write(reinterpret_cast<const char*>(&version), 4);
        }
        clearLoadCommonStrings();
        for (const std::wstring* text : table.empty() ? listCommonStrings() : table)
            addLoadCommonString(text);
        SaveFileReader in(file());
        read(in);
        runPostLoadSteps();
    }
    std::string file() const { return (home.path() / "orders.qvs").string(); }

    // One weapon whose effector reaches `range`; none for a range of 0.
    std::vector<hull_list::slot> weaponSlots(float range)
    {
        std::vector<hull_list::slot> slots;
        if (range <= 0)
            return slots;
        if (!cannon) {
            auto definition = std::make_unique<SubSystemDef>();
            definition->hasWeapon = true;
            definition->finalize();
            cannon = registerSubSystemDef(L"Cannon", std::move(definition));
        }
        NameSpaces spaces;
        hull_list::slot slot;
        slot.instance = std::make_unique<subSystem>(*cannon, spaces);
        slot.instance->effectors.emplace_back();
        slot.instance->effectors.back().range = range;
        slots.push_back(std::move(slot));
        return slots;
    }

    TempHome home;
    SubSystemDef* cannon = nullptr;
    std::unique_ptr<GameEmpires> empires;
    empire* us = nullptr;
    empire* them = nullptr;
};

} // namespace qvtest
