// The action list's entries that open a sub-menu filled from game data and handle its choice themselves, as the
// native callback bound to the sub-menu's id. Main thread.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "controls/internal/action_pickers.h"
#include "universe/generic_object.h"

class hull_list;
class SubSystemDef;

namespace irr::gui {
class IGUIContextMenu;
}

// The pattern the seven share: the opening item (command id -1) with its sub-menu under the class's id, bound to
// the entry; the object the sub-menu was made for, held until it closes or its choice is done.
class CGUISubMenuPicker : public IGUIActionPicker, public GuiCallback {
public:
    explicit CGUISubMenuPicker(int subMenuId) : menuId(subMenuId) {}
    ~CGUISubMenuPicker() override;
    bool OnEvent(const GUIEvent& event) override;

    generic_object* held() const { return heldObject.get(); }
    // The choice of the sub-menu's item at that index (the selection event's work).
    virtual void choose(irr::gui::IGUIContextMenu& subMenu, int item) = 0;

protected:
    // Adds the opening item, binds the sub-menu's id to this entry and remembers the object; the sub-menu to fill.
    irr::gui::IGUIContextMenu* openSubMenu(irr::gui::IGUIContextMenu*& menu, const std::wstring& text,
                                           generic_object* object);
    // Whether the held object stays until the close event (else it goes after the choice).
    virtual bool keepsAfterChoice() const { return false; }
    // Whether the close event lets the held object go.
    virtual bool releasesOnClose() const { return true; }

    heldPointer heldObject;
    const int menuId;
};

// Text of an item added to a sub-menu with its command id.
void addSubItem(irr::gui::IGUIContextMenu& subMenu, const std::wstring& text, int commandId, bool checked = false);

class CGUIBuildShipsMenu : public CGUISubMenuPicker {
public:
    CGUIBuildShipsMenu() : CGUISubMenuPicker(buildShipsMenuId) {}
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void choose(irr::gui::IGUIContextMenu& subMenu, int item) override;

protected:
};

class CGUIBuildStructsMenu : public CGUISubMenuPicker {
public:
    CGUIBuildStructsMenu() : CGUISubMenuPicker(buildStructsMenuId) {}
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void choose(irr::gui::IGUIContextMenu& subMenu, int item) override;

protected:
};

class CGUIJoinFleet : public CGUISubMenuPicker {
public:
    CGUIJoinFleet() : CGUISubMenuPicker(joinFleetMenuId) {}
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void choose(irr::gui::IGUIContextMenu& subMenu, int item) override;

protected:
    bool releasesOnClose() const override { return false; }
};

class CGUISelectFleet : public CGUISubMenuPicker {
public:
    CGUISelectFleet() : CGUISubMenuPicker(selectFleetMenuId) {}
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void choose(irr::gui::IGUIContextMenu& subMenu, int item) override;

protected:
};

class CGUISetGovernor : public CGUISubMenuPicker {
public:
    CGUISetGovernor() : CGUISubMenuPicker(governorMenuId) {}
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void choose(irr::gui::IGUIContextMenu& subMenu, int item) override;

protected:
};

class CGUISpecificUndock : public CGUISubMenuPicker {
public:
    CGUISpecificUndock() : CGUISubMenuPicker(undockMenuId) {}
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void choose(irr::gui::IGUIContextMenu& subMenu, int item) override;

protected:
    bool keepsAfterChoice() const override { return true; }

private:
    std::map<const hull_list*, unsigned> dockCounts;
    std::vector<const hull_list*> designs;
};

class CGUIUseTool : public CGUISubMenuPicker {
public:
    CGUIUseTool() : CGUISubMenuPicker(useToolMenuId) {}
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void run(generic_object* object, generic_object* target) override;
    void choose(irr::gui::IGUIContextMenu& subMenu, int item) override;

protected:

private:
    std::vector<std::wstring> toolNames;
    std::wstring toolName;
};

// The structures the empire can build: its unlocked definitions tagged "Structure", in definition order.
std::vector<const SubSystemDef*> empireStructureList(const empire& owner);
