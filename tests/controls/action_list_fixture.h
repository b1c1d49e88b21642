// Shared pieces of the action list tests: a null-device GUI, a galaxy of two empires at war (us the player, them
// the enemy) with fleets, designs and planets as the construction tests make them, the selection as a plain list,
// the modifier keys, and reading and choosing the open menu's items.
#pragma once
#include <irrlicht/irrlicht.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "controls/internal/action_list.h"
#include "controls/internal/action_pickers.h"
#include "controls/internal/action_submenus.h"
#include "empire/fleet_link.h"
#include "orders/construction/constructible.h"
#include "gui/gui_callbacks.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_registry.h"
#include "orders/order_selection.h"
#include "render/render_state.h"
#include "tests/controls/listed_selection.h"
#include "tests/orders/construction_fixture.h"
#include "tests/orders/fleet_fixture.h"
#include "universe/solar_system.h"

namespace qvtest {

// A network client that keeps every message it sends.
class RecordingClient : public NetworkLink {
public:
    bool isClient() const override { return client; }
    bool isServer() const override { return !client; }
    void send(BitStream& message, MessageReliability, unsigned char channel) override
    {
        sent.emplace_back(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
        channels.push_back(channel);
    }
    bool client = true;
    std::vector<std::vector<unsigned char>> sent;
    std::vector<unsigned char> channels;
};

class ActionListTest : public ConstructionTest {
protected:
    void SetUp() override
    {
        ConstructionTest::SetUp();
        installEmpireFleetLink();
        clearFleetRegistry();
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        orderSelection.install(&selection);
        us->getRelation(them).atWar = true;
        buildRightClickMenu();
        list = firstActionList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        destroyActionLists();
        clearGuiCallbackTable();
        selection.selected.clear();
        orderSelection.install(nullptr);
        setModifiers(false, false, false);
        for (FleetAI* fleet : fleets) {
            fleet->disband();
            fleet->drop();
        }
        fleets.clear();
        clearFleetRegistry();
        renderState.device.gui->clear();
        initDeviceGlobals(nullptr);
        device->drop();
        ConstructionTest::TearDown();
        fleetLink.install(nullptr);
    }

    static void setModifiers(bool shift, bool control, bool alt)
    {
        appState.shiftDown.store(shift);
        appState.controlDown.store(control);
        appState.altDown.store(alt);
    }

    // A second system of the galaxy.
    solarSystem* otherSystem()
    {
        auto* other = new solarSystem();
        other->radius = 50;
        other->position = {-1000, 0, 0};
        other->setParent(galaxy);
        return other;
    }
    // A warship (hull class 5) of the owner, free-flying.
    objHulled* warship(empire* owner, const irr::core::vector3df& at = {})
    {
        objHulled* unit = ship(at, owner);
        setRole(unit, 5);
        return unit;
    }
    FleetAI* fleetOf(generic_object* lead, const std::vector<generic_object*>& members = {})
    {
        return heldFleet(lead, members, fleets);
    }

    // The open menu's item texts in order; a separator reads as the empty text.
    static std::vector<std::wstring> textsOf(const irr::gui::IGUIContextMenu* menu)
    {
        std::vector<std::wstring> texts;
        for (irr::u32 i = 0; menu && i < menu->getItemCount(); ++i)
            texts.push_back(menu->getItemText(i) ? menu->getItemText(i) : L"");
        return texts;
    }
    std::vector<std::wstring> items() const { return textsOf(openActionMenu()); }
    bool shows(const std::wstring& text) const
    {
        for (const std::wstring& item : items())
            if (item == text)
                return true;
        return false;
    }
    // The index of the open menu's item with that text, or -1.
    static int indexOf(const irr::gui::IGUIContextMenu* menu, const std::wstring& text)
    {
        for (irr::u32 i = 0; menu && i < menu->getItemCount(); ++i)
            if (menu->getItemText(i) && text == menu->getItemText(i))
                return int(i);
        return -1;
    }
    // Opens the list and runs the entry of the item with that text, as choosing it does.
    bool choose(generic_object* object, generic_object* target, const std::wstring& text)
    {
        list->build(object, target);
        const int at = indexOf(openActionMenu(), text);
        if (at < 0)
            return false;
        const int id = openActionMenu()->getItemCommandId(irr::u32(at));
        list->close();
        list->getEntries().at(size_t(id - 1))->run(object, target);
        return true;
    }
    // The sub-menu behind the open menu's item with that text, or null.
    irr::gui::IGUIContextMenu* subMenuOf(const std::wstring& text) const
    {
        irr::gui::IGUIContextMenu* menu = openActionMenu();
        const int at = indexOf(menu, text);
        return at < 0 ? nullptr : menu->getSubMenu(irr::u32(at));
    }
    // The sub-menu entry bound to the id, through the callback table as the GUI reaches it.
    static CGUISubMenuPicker* pickerOf(int subMenuId)
    {
        GuiCallbackEntry* entry = findGuiCallback(subMenuId);
        if (!entry || entry->kind() != 2)
            return nullptr;
        return dynamic_cast<CGUISubMenuPicker*>(std::get<2>(entry->target));
    }
    // Chooses the sub-menu item with that text of the sub-menu behind `opening`.
    bool chooseInSubMenu(const std::wstring& opening, int subMenuId, const std::wstring& text)
    {
        irr::gui::IGUIContextMenu* sub = subMenuOf(opening);
        CGUISubMenuPicker* picker = pickerOf(subMenuId);
        const int at = indexOf(sub, text);
        if (!sub || !picker || at < 0)
            return false;
        picker->choose(*sub, at);
        return true;
    }

    irr::IrrlichtDevice* device = nullptr;
    CGUIActionList* list = nullptr;
    ListedSelection selection;
    std::vector<FleetAI*> fleets;
};

} // namespace qvtest
