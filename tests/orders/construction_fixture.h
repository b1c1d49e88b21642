// Shared pieces of the construction tests: priced structure and hull definitions, designs of them, and an owned
// planet in the test system with resources to pay from.
#pragma once
#include "design/empire_designs.h"
#include "foundation/formula.h"
#include "tests/orders/orders_fixture.h"
#include "universe/habitation.h"

namespace qvtest {

class ConstructionTest : public OrdersTest {
protected:
    // A registered definition with one constant cost per entry (resource, amount); `tags` as given.
    SubSystemDef* priced(const std::wstring& name, std::vector<std::pair<std::wstring, float>> prices,
                         std::vector<std::wstring> tags = {})
    {
        auto definition = std::make_unique<SubSystemDef>();
        definition->name = name;
        for (const auto& [resource, amount] : prices)
            definition->costs.getOrAdd(resource).value = makeConstantFormula(amount);
        for (const std::wstring& tag : tags)
            definition->tags.insert(tag);
        definition->finalize();
        return registerSubSystemDef(name, std::move(definition));
    }
    // A design of the owner made of one instance of each definition, entered in the owner's design table.
    hull_list* design(empire* owner, const std::wstring& name, const std::vector<const SubSystemDef*>& parts,
                      float size = 1)
    {
        std::vector<hull_list::slot> slots;
        for (const SubSystemDef* part : parts) {
            NameSpaces spaces;
            hull_list::slot slot;
            slot.instance = std::make_unique<subSystem>(*part, spaces);
            slots.push_back(std::move(slot));
        }
        hull_list* layout = new hull_list(owner, size * size, std::move(slots));
        layout->name = name;
        RWLockGuard guard;
        owner->lockMember(guard, lockDesigns, true);
        enterDesign(*owner, layout);
        return layout;
    }
    // An owned planet at the centre of the test system with room for `space` structures.
    objHabitation* planet(empire* owner, float space = 4)
    {
        auto* body = new objHabitation(nullptr, owner);
        body->name = L"Forge";
        body->radius = 10;
        body->setParent(system);
        body->setStructureSpace(space);
        body->modPopulation(owner, 5); // a planet without people or structures is soon abandoned
        return body;
    }
    static float costOf(const constructible& item, const std::wstring& resource)
    {
        for (const ItemCost& cost : item.costs)
            if (cost.resource == resource)
                return cost.value;
        return -1;
    }
    static void stock(generic_object* object, const std::wstring& resource, float amount)
    {
        State& state = object->getOrCreateState(resource);
        state.val = amount;
        state.max = std::max(state.max, amount);
    }
};

} // namespace qvtest
