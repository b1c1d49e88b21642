// The right-click action list: opening and closing its menu, choosing an item, the registry of lists and the
// dispatcher bound to the menu's id. Main thread.
#include "controls/internal/action_list.h"

#include <irrlicht/irrlicht.h>

#include <cstdlib>

#include "app/gui_event_type.h"
#include "controls/internal/action_hooks.h"
#include "controls/internal/action_pickers.h"
#include "foundation/log.h"
#include "render/render_state.h"
#include "render/objects/graphics_object.h"
#include "render/view/selection.h"
#include "universe/generic_object.h"

using namespace irr;

namespace {

// The lists of the session, each owned; built empty before the program's entry, emptied at each GUI teardown.
std::vector<std::unique_ptr<CGUIActionList>> actionLists;

void hold(generic_object*& slot, generic_object* object)
{
    if (object)
        object->addRef();
    slot = object;
}

void letGo(generic_object*& slot)
{
    if (slot)
        releaseObject(slot);
    slot = nullptr;
}

bool isSeparatorItem(const gui::IGUIContextMenu& menu, u32 index)
{
    const wchar_t* text = menu.getItemText(index);
    return !text || !*text;
}

// The test hook's record of the open menu: its rectangle, and each item's text and centre as the engine lays the
// items out (from 3 pixels down, a separator 10 pixels high, an item its text's height), so that a driven test
// can click one.
void logMenuLayout(gui::IGUIContextMenu& menu)
{
    const core::recti at = menu.getAbsolutePosition();
    logInfo("Action list opened at %i,%i-%i,%i\n", at.UpperLeftCorner.X, at.UpperLeftCorner.Y, at.LowerRightCorner.X,
            at.LowerRightCorner.Y);
    gui::IGUISkin* skin = renderState.device.gui ? renderState.device.gui->getSkin() : nullptr;
    gui::IGUIFont* font = skin ? skin->getFont(gui::EGDF_MENU) : nullptr;
    if (!font)
        return;
    int y = 3;
    for (u32 i = 0; i < menu.getItemCount(); ++i) {
        const wchar_t* text = menu.getItemText(i);
        const bool separator = isSeparatorItem(menu, i);
        const int height = separator ? 10 : int(font->getDimension(text).Height);
        if (!separator)
            logInfo("Action list item %ls at %i,%i\n", text, at.UpperLeftCorner.X + 20,
                    at.UpperLeftCorner.Y + y + height / 2);
        y += height;
    }
    logInfo("Action list laid out %i high\n", y + 5);
}

} // namespace

void ensureActionMenu(gui::IGUIContextMenu*& menu)
{
    if (menu || !renderState.device.gui)
        return;
    const core::position2di at =
        renderState.device.cursor ? renderState.device.cursor->getPosition() : core::position2di();
    menu = renderState.device.gui->addContextMenu(core::recti(at.X, at.Y, at.X + 1, at.Y + 1), nullptr, actionMenuId);
}

CGUIActionList::~CGUIActionList()
{
    entries.clear(); // each entry's own destructor, in order
    releaseObjects();
}

void CGUIActionList::add(std::unique_ptr<IGUIActionPicker> entry)
{
    entry->commandId = nextCommandId;
    entriesById[nextCommandId] = entry.get();
    ++nextCommandId;
    entries.push_back(std::move(entry));
}

void CGUIActionList::releaseObjects()
{
    letGo(object);
    letGo(target);
}

void CGUIActionList::close()
{
    if (menu) {
        gui::IGUIContextMenu* open = menu;
        menu = nullptr;
        open->remove();
        open->drop();
    }
    releaseObjects();
}

void CGUIActionList::build(generic_object* acting, generic_object* aimedAt)
{
    close();
    hold(object, acting);
    hold(target, aimedAt);
    for (const auto& entry : entries)
        entry->addItems(object, target, menu);
    if (!menu) {
        releaseObjects();
        return;
    }
    if (menu->getItemCount() == 0) {
        menu->remove(); // the GUI root held the only reference
        menu = nullptr;
        releaseObjects();
        return;
    }
    menu->grab();
    const u32 count = menu->getItemCount();
    if (isSeparatorItem(*menu, count - 1))
        menu->removeItem(count - 1);
}

bool CGUIActionList::OnEvent(const GUIEvent& event)
{
    if (!menu || event.Caller != menu)
        return false;
    if (event.EventType == GEVT_Closed) {
        close();
        return true;
    }
    if (event.EventType != GEVT_Menu_Item_Selected)
        return true;
    const s32 selected = menu->getSelectedItem();
    const s32 id = selected >= 0 ? menu->getItemCommandId(u32(selected)) : -1;
    const auto found = entriesById.find(id);
    if (found != entriesById.end()) {
        // The entry may close or rebuild nothing of ours, but the objects must outlive its run.
        generic_object *acting = nullptr, *aimedAt = nullptr;
        hold(acting, object);
        hold(aimedAt, target);
        found->second->run(acting, aimedAt);
        letGo(acting);
        letGo(aimedAt);
    }
    close();
    return true;
}

CGUIActionList* createActionList()
{
    actionLists.push_back(std::make_unique<CGUIActionList>());
    eraseGuiCallback(actionMenuId); // releases a script object bound there before
    bindGuiCallbackFunction(actionMenuId, dispatchActionListEvent);
    return actionLists.back().get();
}

CGUIActionList* firstActionList() { return actionLists.empty() ? nullptr : actionLists.front().get(); }

void buildRightClickMenu() { addActionListEntries(*createActionList()); }

void destroyActionLists()
{
    actionLists.clear();
    resetActionHooks(); // the client engine goes after this
}

bool dispatchActionListEvent(const GUIEvent& event)
{
    for (const auto& list : actionLists)
        if (list->OnEvent(event))
            break;
    return false;
}

IGUIActionList* sessionActionList() { return firstActionList(); }

gui::IGUIContextMenu* openActionMenu()
{
    CGUIActionList* list = firstActionList();
    return list ? list->openMenu() : nullptr;
}

bool actionListTestHookEnabled()
{
    static const bool enabled = [] {
        const char* value = std::getenv("QUORVANE_TEST_ACTION_LIST");
        return value && *value;
    }();
    return enabled;
}

bool openActionListForSelection(generic_object* target)
{
    IGUIActionList* list = sessionActionList();
    if (!list)
        return false;
    generic_object* object = nullptr;
    {
        SelectionLockGuard hold;
        graphicsObject* sole = getSoleSelected();
        object = sole ? sole->getObject() : nullptr;
        if (object)
            object->addRef();
    }
    if (!object)
        return false;
    list->build(object, target);
    releaseObject(object);
    if (gui::IGUIContextMenu* menu = openActionMenu())
        logMenuLayout(*menu);
    return true;
}
