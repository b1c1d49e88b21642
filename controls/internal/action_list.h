// The right-click action list: a context menu of what the selected object can do to a clicked target. The game
// session sets it up once its GUI exists and removes it when the GUI goes. Main thread only.
#pragma once

struct GUIEvent;
class generic_object;

namespace irr::gui {
class IGUIContextMenu;
}

// Element ids of the list's menu and of the seven sub-menus that its entries open.
constexpr int actionMenuId = -70000;
constexpr int buildShipsMenuId = -69999;
constexpr int buildStructsMenuId = -69998;
constexpr int joinFleetMenuId = -69997;
constexpr int selectFleetMenuId = -69996;
constexpr int useToolMenuId = -69995;
constexpr int governorMenuId = -69994;
constexpr int undockMenuId = -69993;

// An action list: offered GUI events, opened for an acting object and a target (either may be absent).
class IGUIActionList {
public:
    // True when the event came from the list's own open menu.
    virtual bool OnEvent(const GUIEvent& event) = 0;
    // Closes any open menu, then opens a new one with every entry that applies; nothing opens when none does.
    virtual void build(generic_object* object, generic_object* target) = 0;
    virtual ~IGUIActionList() = default;
};

// Makes the session's list with its fixed entries, registers it and binds id -70000 to the dispatcher.
void buildRightClickMenu();
// Deletes every registered list (the session's GUI teardown).
void destroyActionLists();
// Offers the event to each registered list until one takes it; always false (not consumed).
bool dispatchActionListEvent(const GUIEvent& event);
// The first registered list, or null before buildRightClickMenu and after destroyActionLists.
IGUIActionList* sessionActionList();
// The open menu of the first list, or null (tests and the galaxy view read it).
irr::gui::IGUIContextMenu* openActionMenu();

// The program's test hook: when QUORVANE_TEST_ACTION_LIST is set to a non-empty value and the module "gui" has no
// right-click hook, a right click on an object opens the list for the sole selected object. Read once.
bool actionListTestHookEnabled();
// Opens the session's list for the sole selected object and the target; false when there is no list or no sole
// selected object.
bool openActionListForSelection(generic_object* target);
