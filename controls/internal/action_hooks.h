// The client script functions of the module "gui" that the action list calls: each looked up on first use and
// remembered, also when missing (then never called). Main thread.
#pragma once

class generic_object;
class hull_list;
class SubSystemDef;

enum ActionHook : int {
    hookManageQueue,      // void onManageQueue(Object@)
    hookManageDocked,     // void onManageDocked(Object@)
    hookBuildOnObject,    // void multiBuild(Object@, const HullLayout@)
    hookBuildInSystem,    // void multiBuild(System@, const HullLayout@)
    hookBuildStructure,   // void multiBuild(Planet@, const subSystemDef@)
    actionHookCount,
};

// Calls the hook with the object and, when given, a design or a structure definition. False when it is absent or
// could not be prepared.
bool callActionHook(ActionHook hook, generic_object* object, const hull_list* design = nullptr,
                    const SubSystemDef* definition = nullptr);
// Forgets the looked-up functions: the client engine is going.
void resetActionHooks();
