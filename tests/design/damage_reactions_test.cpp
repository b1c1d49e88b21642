// A ship built from a real layout takes a hit: its subsystems' effects react in the two passes in the order the
// design gives (pre-damage order, then damage order), and their answers shape what each subsystem loses.
#include "empire/empire_design_link.h"
#include "design/design_universe_link.h"
#include "design/effects/effect.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "foundation/named_values.h"
#include "tests/design/effects_fixture.h"
#include "universe/design_link.h"
#include "universe/hulled.h"

using namespace qvtest;

namespace {

// Each reaction writes its id into the event's custom value, so the value's digits are the order they ran in.
const char* const reactions = "void absorb(Event@ e, float amount, float id) {\n"
                              "  e.damage -= amount; e.custom = e.custom * 10 + id;\n"
                              "}\n"
                              "void deflect(Event@ e, float id) { e.custom = e.custom * 10 + id; e.state = ESC_SKIP; }\n";

class DamageReactions : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        previousDesign = designLink.get();
        previousEmpireDesigns = empireDesigns.get();
        installUniverseDesignLink();
        setUpScripts(reactions);
        loadEffects("Name: Absorb\nValue: amount\nValue: id\nOnGlobalDamage: effects::absorb\n"
                    "Name: Deflect\nValue: id\nOnDamage: effects::deflect\n");
    }
    void TearDown() override
    {
        EffectsTest::TearDown();
        clearSubSystemDefs();
        designLink.install(previousDesign);
        empireDesigns.install(previousEmpireDesigns);
    }

    // A definition of 10 hit points, providing one effect with the given values.
    SubSystemDef* define(const std::wstring& name, int32_t damageOrder, int32_t preDamageOrder,
                         const wchar_t* effect = nullptr, std::vector<const wchar_t*> values = {})
    {
        auto d = std::make_unique<SubSystemDef>();
        d->addValue(L"Durability", L"10");
        d->damageOrder = damageOrder;
        d->preDamageOrder = preDamageOrder;
        if (effect) {
            effect_forms& forms = d->effects.emplace_back();
            forms.effect = static_cast<const effect_generic*>(findEffectByName(effect));
            for (size_t i = 0; i < values.size(); ++i) {
                forms.values[i] = makeFormula(values[i]);
                forms.given[i] = true;
            }
        }
        d->finalize();
        return registerSubSystemDef(name, std::move(d));
    }
    hull_list::slot slot(const SubSystemDef& d, float x, float y)
    {
        NameSpaces spaces;
        NamedValues vars;
        vars.set(L"Scale", 1);
        spaces.setSpace(&vars, std::wstring(1, wchar_t(1)));
        hull_list::slot s;
        s.instance = std::make_unique<subSystem>(d, spaces);
        s.position = irr::core::vector2df(x, y);
        return s;
    }

    DesignLink* previousDesign = nullptr;
    EmpireDesignLink* previousEmpireDesigns = nullptr;
};

TEST_F(DamageReactions, ShieldsReactFirstThenArmourInDamageOrder)
{
    std::vector<hull_list::slot> slots;
    slots.push_back(slot(*define(L"Mirror", 9, 2, L"Absorb", {L"2", L"2"}), 0, 1));
    slots.push_back(slot(*define(L"Shield", 9, 1, L"Absorb", {L"3", L"1"}), 0, 0));
    slots.push_back(slot(*define(L"Plate", 2, 0), 0, -2));
    slots.push_back(slot(*define(L"Reactive", 1, 0, L"Deflect", {L"3"}), 0, -3));
    auto* layout = new hull_list(nullptr, 4, std::move(slots));
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    auto* ship = new objHulled(nullptr, nullptr, layout);
    layout->drop(); // the ship holds it now
    ship->setParent(g.getSystem(0));
    ship->getOrCreateState(L"Damage").max = 1000;
    CountingObject* shooter = addObject(g.getSystem(0), {100, 0, 0}); // the ship's (0, -4) side faces it

    ScopedEvent hit(shooter, nullptr, 10);
    ASSERT_NE(hit.get(), nullptr);
    ship->damage(*hit.get());
    EXPECT_FLOAT_EQ(hit.get()->custom, 123) << "shield, mirror, then the reactive plate";
    EXPECT_FLOAT_EQ(ship->getSubSystem(3)->HP, 10) << "a deflecting plate passes the damage on";
    EXPECT_FLOAT_EQ(ship->getSubSystem(2)->HP, 5) << "10, less 3 and 2 absorbed";
    EXPECT_FLOAT_EQ(ship->getOrCreateState(L"Damage").val, 5);
    EXPECT_EQ(hit.get()->getDest(), nullptr) << "no destination once the reactions ran";
}

}
