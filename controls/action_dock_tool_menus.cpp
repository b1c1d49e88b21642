// The action list's sub-menus of a carrier's docked ships and of a ship's tools. Main thread.
#include <irrlicht/irrlicht.h>

#include <set>

#include "controls/internal/action_callbacks.h"
#include "controls/internal/action_hooks.h"
#include "controls/internal/action_submenus.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "foundation/object_systems_lock.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/order_selection.h"
#include "orders/unit_ships.h"
#include "render/objects/graphics_object.h"
#include "script_universe/object_commands.h"
#include "universe/design_link.h"
#include "universe/docking.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"

using namespace irr;

namespace {

// Builds two entries of the action list and turns a choice in them into commands or orders. In
// both, addItems looks at the target while the menu is being built and stores what it offers, and
// choose later uses the picked item to find its way back into that stored list, so items and lists
// must be filled in the same order. A ship with a single usable tool gets a plain item instead,
// which run handles. What was true when the menu opened may have changed by the time of the
// choice, so the handlers test their objects again.
constexpr float leastUsedBay = 0.01f;
const std::wstring toolPrefix = L"Tool:";

// The chosen tool, read by the selection filter.
std::wstring chosenTool;

// The translation of the key when the locale has one.
bool localized(const std::wstring& key, std::wstring& out)
{
    std::wstring text = key;
    // The text is looked up in place, and a result that is empty or still begins with '#' counts
    // as untranslated. In that case out is left alone, which lets callers put a fallback in it
    // beforehand.
    checkLocalize(text);
    if (text.empty() || text[0] == L'#')
        return false;
    out = text;
    return true;
}

// Tries the tool's own phrase first, then its general name, and falls back to the raw tag text, so
// a tool without any translation still gets a readable item.
std::wstring subMenuToolText(const std::wstring& name)
{
    std::wstring text;
    if (localized(L"#RM_Use_" + name, text) || localized(L"#TL_" + name, text))
        return text;
    return name;
}

std::wstring plainToolText(const std::wstring& name)
{
    std::wstring text;
    if (localized(L"#RM_Use_" + name, text))
        return text;
    std::wstring tool = name;
    // The return value can be ignored because tool already holds the raw name and is overwritten
    // only when a translation is found.
    localized(L"#TL_" + name, tool);
    return translate(L"#RM_UseOneTool") + L" " + tool;
}

// The tool a subsystem gives: the rest of its first tag that begins with "Tool:", or empty.
std::wstring toolOf(const SubSystemDef& definition)
{
    // A tag "Tool:Drill" gives "Drill". Only the first matching tag counts, so a subsystem
    // contributes at most one tool.
    for (const std::wstring& tag : definition.tags)
        if (tag.compare(0, toolPrefix.size(), toolPrefix) == 0)
            return tag.substr(toolPrefix.size());
    return {};
}

// Every tool of the ship whose effectors all accept the target, in name order.
std::set<std::wstring> usableTools(const objHulled& ship, generic_object* target)
{
    // The set merges subsystems that give the same tool, so two of them make one entry, and the
    // number of names decides between a plain item and a sub-menu.
    std::set<std::wstring> names;
    const hull_list* design = ship.getHull();
    if (!design)
        return names;
    for (const hull_list::slot& slot : design->slots) {
        const subSystem* instance = slot.instance.get();
        if (!instance || !instance->type)
            continue;
        const std::wstring name = toolOf(*instance->type);
        if (name.empty())
            continue;
        // One refusing effector rules out this subsystem only; another one with the same tool can
        // still add the name. A subsystem without effectors is accepted, since nothing refuses.
        bool accepted = true;
        for (unsigned i = 0; accepted && i < instance->type->effectors.size(); ++i)
            accepted = designLink->checkTargetConditions(instance, i, const_cast<objHulled*>(&ship), target);
        if (accepted)
            names.insert(name);
    }
    return names;
}

void giveToolOrder(generic_object* target, const std::wstring& tool)
{
    // This must be set before the order is given, because the filter below captures nothing and
    // reads the tool from here.
    chosenTool = tool;
    const bool force = ctrlHeld();
    giveOrderToSelection(std::make_unique<use_tool_order>(tool, nullptr, target, force, false),
                         [](generic_object* object) {
                             // Selected units whose design lacks the tool are filtered out. The
                             // tag may be written bare or with the prefix, so both "Drill" and
                             // "Tool:Drill" match the tool "Drill".
                             const hull_list* design = unitDesign(object);
                             return design && (design->hasTag(chosenTool) || design->hasTag(toolPrefix + chosenTool));
                         });
}

} // namespace

// --- undock docked ships ---

void CGUISpecificUndock::addItems(generic_object*, generic_object* target, gui::IGUIContextMenu*& menu)
{
    empire* player = getPlayerEmpire();
    // A carrier whose used bay space is below 0.01 counts as empty and gets no sub-menu.
    if (!target || !player || target->getOwner() != player || target->bayUsed < leastUsedBay)
        return;
    gui::IGUIContextMenu* subMenu = openSubMenu(menu, translate(L"#RM_Undock"), target);
    if (!subMenu)
        return;
    // The two fixed items have negative ids because the ids from 0 upwards are positions in
    // designs.
    addSubItem(*subMenu, translate(L"#RM_ManageDocked"), -2);
    addSubItem(*subMenu, translate(L"#RM_UndockAll"), -3);
    subMenu->addSeparator();
    dockCounts.clear();
    {
        // The docked list is read under the carrier's lock, and the lock is released before the
        // items are added. Entries that are not hulled or have no design are not counted.
        ObjectLockGuard hold(*target);
        for (const generic_object::StoredObject& entry : target->getDockedObjects())
            if (entry.object && entry.object->getKind() == kindHulled)
                if (const hull_list* design = static_cast<const objHulled*>(entry.object)->getHull())
                    ++dockCounts[design];
    }
    designs.clear();
    for (const auto& [design, count] : dockCounts) {
        // The id is the size of designs before the push, which is the position the design is about
        // to take. With three ships of one design and two of another, the items read "3x" with id
        // 0 and "2x" with id 1.
        addSubItem(*subMenu, std::to_wstring(count) + L"x " + design->name, int(designs.size()));
        designs.push_back(design);
    }
}

void CGUISpecificUndock::choose(gui::IGUIContextMenu& subMenu, int item)
{
    generic_object* carrier = held();
    empire* player = getPlayerEmpire();
    if (!carrier || !player)
        return;
    const s32 id = subMenu.getItemCommandId(u32(item));
    ObjectLockGuard hold(*carrier);
    // Ownership is tested again under the lock, as the carrier may have changed hands while the
    // menu stood open.
    if (carrier->getOwner() != player)
        return;
    if (id == -2) {
        callActionHook(hookManageDocked, carrier);
        return;
    }
    if (id == -3) {
        // Undocking all applies to the whole selection. The flag notes whether the carrier was
        // part of it, so that it gets its order exactly once, selected or not.
        bool carrierSelected = false;
        orderSelection->forEachSelected([&](generic_object* selected) {
            carrierSelected = carrierSelected || selected == carrier;
            giveUnDockOrder(selected);
        });
        if (!carrierSelected)
            giveUnDockOrder(carrier);
        return;
    }
    if (id < 0 || size_t(id) >= designs.size())
        return;
    // The stored design serves only for comparison with each docked ship's present one, so ships
    // that left since the menu was built are simply not found.
    const hull_list* design = designs[size_t(id)];
    // Last docked first, so the positions still to visit stay where they are when each undocks at once.
    for (size_t i = carrier->getDockedObjects().size(); i-- > 0;) {
        generic_object* docked = carrier->getDockedObjects()[i].object;
        if (docked && docked->getKind() == kindHulled && static_cast<objHulled*>(docked)->getHull() == design)
            submit(UndockOneCommand(carrier->getUID(), docked->getUID()));
    }
}

// --- use a tool ---

void CGUIUseTool::addItems(generic_object* object, generic_object* target, gui::IGUIContextMenu*& menu)
{
    empire* player = getPlayerEmpire();
    if (!target || !object || target == object || !player || object->getKind() != kindHulled ||
        object->getOwner() != player)
        return;
    // Both objects stay locked while the ship's subsystems are tested against the target.
    const ObjectSystemsGuard hold(object, target);
    auto* ship = static_cast<objHulled*>(object);
    if (ship->getAI() && ship->getHull()) {
        const std::set<std::wstring> names = usableTools(*ship, target);
        if (names.size() >= 2) {
            // An empty toolName tells run to do nothing, as the choice is made through the
            // sub-menu and choose. The names are copied in the set's order, so an item's position
            // is also its index in toolNames.
            toolName.clear();
            toolNames.assign(names.begin(), names.end());
            if (gui::IGUIContextMenu* subMenu = openSubMenu(menu, translate(L"#RM_UseTool"), target))
                for (const std::wstring& name : toolNames)
                    addSubItem(*subMenu, subMenuToolText(name), commandId);
        } else if (names.size() == 1) {
            toolName = *names.begin();
            heldObject.set(target);
            ensureActionMenu(menu);
            if (menu)
                menu->addItem(plainToolText(toolName).c_str(), commandId);
        }
    }
}

void CGUIUseTool::choose(gui::IGUIContextMenu&, int item)
{
    generic_object* target = held();
    // A negative item becomes a huge number in the cast, so this one comparison refuses it as well
    // as a position past the end.
    if (!target || !target->isValid() || size_t(item) >= toolNames.size())
        return;
    giveToolOrder(target, toolNames[size_t(item)]);
}

void CGUIUseTool::run(generic_object*, generic_object* target)
{
    if (!target)
        return;
    ObjectLockGuard hold(*target);
    if (target->isValid() && !toolName.empty())
        giveToolOrder(target, toolName);
}
