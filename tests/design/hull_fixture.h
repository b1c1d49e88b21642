// Designs built from working layouts over a few plain definitions: a hull frame whose room is its scale, parts
// that take their scale in room, and an owner empire whose formula spaces the definitions read.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "design/hull_draft.h"
#include "design/internal/design_state.h"
#include "design/internal/hull_limits.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "foundation/named_values.h"

namespace qvtest {

// Drops a design at the end of the scope.
struct DesignHolder {
    hull_list* design = nullptr;
    ~DesignHolder()
    {
        if (design)
            design->drop();
    }
};

class HullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        designState.hullScaleLimits = HullScaleLimits();
        owner.techVariables.setSpace(&armory, L"Weaponry");
        hull = part(L"Hull", {L"Hull"});
        engine = part(L"Engine", {L"Engine"});
        gun = part(L"Gun", {L"Weapon"}, L"Techs.Weaponry.Level >= 1", 0, L"Scale * 2 * (1 + Techs.Weaponry.Level)");
    }
    void TearDown() override
    {
        owner.techVariables.setSpace(nullptr, L"Weaponry");
        clearSubSystemDefs();
        designState.hullScaleLimits = HullScaleLimits();
    }

    // A registered definition with its tags; its availability formula when given, its damage order and, when
    // given, a Damage formula marked as depending on the level.
    SubSystemDef* part(const std::wstring& name, std::set<std::wstring> tags, const wchar_t* available = nullptr,
                       int32_t damageOrder = 0, const wchar_t* damage = nullptr)
    {
        auto d = std::make_unique<SubSystemDef>();
        d->name = name + L" part";
        d->tags = std::move(tags);
        if (available)
            d->availability = std::make_unique<Formula>(makeFormula(available));
        if (damage)
            d->levelValues.push_back(uint32_t(d->addValue(L"Damage", damage).index));
        d->damageOrder = damageOrder;
        d->finalize();
        return registerSubSystemDef(name, std::move(d));
    }
    // A hull of scale 1 at the given hull scale with an engine of scale 0.5 behind it.
    static hullDraft basic(const SubSystemDef* hullDef, const SubSystemDef* engineDef, float scale = 1)
    {
        hullDraft draft;
        draft.scale = scale;
        draft.entries.push_back({hullDef, 1.f, {0, 0}, -1});
        draft.entries.push_back({engineDef, 0.5f, {-2, 0}, -1});
        return draft;
    }
    hullDraft basic(float scale = 1) const { return basic(hull, engine, scale); }

    empire owner{empire::PlaceholderTag{}};
    NamedValues armory;
    SubSystemDef *hull = nullptr, *engine = nullptr, *gun = nullptr;
};

} // namespace qvtest
