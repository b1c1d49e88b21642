// The entries of the right-click action list: the picker interface, the object test of the configurable entries,
// the separator, the configurable and special single-item entries, and the list itself. Main thread.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/internal/action_list.h"
#include "gui/gui_callbacks.h"

class empire;
class hull_list;

namespace irr::gui {
class IGUIContextMenu;
}

// One entry. `commandId` is given by the list when the entry is added.
class IGUIActionPicker {
public:
    virtual void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) = 0;
    virtual void run(generic_object* object, generic_object* target) {}
    virtual ~IGUIActionPicker() = default;

    int commandId = 0;
};

// Makes the list's menu at the cursor (id -70000, under the GUI root) unless the slot holds one already. The root
// holds the element; the slot takes no reference.
void ensureActionMenu(irr::gui::IGUIContextMenu*& menu);

// The object test: kind 0 any; relation 0 any, 1 own, 2 allied, 3 neither allied nor at war, 4 at war,
// 5 unowned; flags bit 0 no mover or a free-flight one, bit 1 an order handler.
bool objectMatches(const generic_object* object, int kind, int relation, int flags);

// The design of a ship or station, followed to its newest revision while it is obsolete; null for anything else.
const hull_list* currentDesign(const generic_object* object);
// The system of entries that act on one: the object itself when it is a solar system, else its parent when that is
// one, else null.
generic_object* systemOf(generic_object* object);
// A planet, or a ship or station whose design carries the tag "BuildBay".
bool isBuildBay(const generic_object* object);
bool shiftHeld();
bool ctrlHeld();
bool altHeld();

class CGUISeparator : public IGUIActionPicker {
public:
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
};

using SelfAction = void (*)(generic_object* object);
using SelfCondition = bool (*)(generic_object* object);
using TargetAction = void (*)(generic_object* object, generic_object* target);
using TargetCondition = bool (*)(generic_object* object, generic_object* target);

// An action of the acting object alone.
class CGUIObjSelfAction : public IGUIActionPicker {
public:
    CGUIObjSelfAction(int kind, int relation, int flags, SelfAction act, SelfCondition condition, std::wstring text);
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void run(generic_object* object, generic_object* target) override;

    int kind, relation, flags;
    SelfAction act;
    SelfCondition condition; // null: passes
    std::wstring text;
};

struct ObjectTest {
    int kind = 0, relation = 0, flags = 0;
};

// An action of the acting object on the target; never offered with the object as its own target unless allowSelf.
class CGUIObjTargAction : public IGUIActionPicker {
public:
    CGUIObjTargAction(ObjectTest objectTest, ObjectTest targetTest, TargetAction act, TargetCondition condition,
                      TargetCondition checked, std::wstring text, bool allowSelf = false);
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void run(generic_object* object, generic_object* target) override;

    ObjectTest objectTest, targetTest;
    TargetAction act;
    TargetCondition condition; // null: passes
    TargetCondition checked;   // null: not checked
    std::wstring text;
    bool allowSelf;
};

// Selects every ship of the target's design in the target's system.
class CGUISelectType : public IGUIActionPicker {
public:
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void run(generic_object* object, generic_object* target) override;
};

// Marks or unmarks an unowned planet for the player's automatic colonisation.
class CGUISetAutoColonize : public IGUIActionPicker {
public:
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void run(generic_object* object, generic_object* target) override;
};

// Parks or unparks the target and the selection.
class CGUIToggleParked : public IGUIActionPicker {
public:
    void addItems(generic_object* object, generic_object* target, irr::gui::IGUIContextMenu*& menu) override;
    void run(generic_object* object, generic_object* target) override;

    // One object's park state: on a network client the host is asked (139 sub-code 3) and nothing changes here.
    static void SetParked(generic_object* object, bool parked);

    bool parked = false; // as the last addItems read it
};

// The list: its entries in menu order, their command ids, and the open menu with the objects it was opened for.
class CGUIActionList : public IGUIActionList {
public:
    ~CGUIActionList() override;
    bool OnEvent(const GUIEvent& event) override;
    void build(generic_object* object, generic_object* target) override;
    void close();
    // Takes the entry and gives it the next command id.
    void add(std::unique_ptr<IGUIActionPicker> entry);

    irr::gui::IGUIContextMenu* openMenu() const { return menu; }
    const std::vector<std::unique_ptr<IGUIActionPicker>>& getEntries() const { return entries; }

private:
    void releaseObjects();

    std::vector<std::unique_ptr<IGUIActionPicker>> entries;
    int nextCommandId = 1;
    std::map<int, IGUIActionPicker*> entriesById;
    irr::gui::IGUIContextMenu* menu = nullptr; // one engine reference while open
    generic_object* object = nullptr;          // counted
    generic_object* target = nullptr;          // counted
};

// The registry's own list, made by buildRightClickMenu (null when there is none).
CGUIActionList* firstActionList();
// Registers a new empty list and binds -70000 to the dispatcher; the caller fills it.
CGUIActionList* createActionList();
// Adds the 48 fixed entries.
void addActionListEntries(CGUIActionList& list);
