// What the action list's configurable entries do, by the text key of their entry, and the undocking shared with
// the sub-menus. Main thread, inside the GUI event dispatch; most act on every selected object.
#pragma once

class generic_object;

// Actions on a target.
void actionAttack(generic_object* object, generic_object* target);
void actionMoveTo(generic_object* object, generic_object* target);
void actionMoveToSystem(generic_object* object, generic_object* target);
void actionGuard(generic_object* object, generic_object* target);
void actionTransfer(generic_object* object, generic_object* target);
void actionRetrofit(generic_object* object, generic_object* target);
void actionScuttle(generic_object* object, generic_object* target);
void actionAssault(generic_object* object, generic_object* target);
void actionRally(generic_object* object, generic_object* target);
void actionDock(generic_object* object, generic_object* target);

// Actions of the acting object.
void actionDeRally(generic_object* object);
void actionSupply(generic_object* object);
void actionAutoColonizeSystem(generic_object* object);
void actionManageQueue(generic_object* object);
void actionSelectSystem(generic_object* object);
void actionSelectCombat(generic_object* object);
void actionSelectCivilian(generic_object* object);
void actionCreateFleet(generic_object* object);
void actionResign(generic_object* object);
void actionLeaveFleet(generic_object* object);
void actionDisbandFleet(generic_object* object);
void actionClearOrders(generic_object* object);
void actionRetrofitOnce(generic_object* object);
void actionAutoDockOnce(generic_object* object);
void actionAutoDockRepeat(generic_object* object);
void actionDefendSystem(generic_object* object);
void actionColonize(generic_object* object);
void actionAutomation(generic_object* object);

// Undocks everything docked in the carrier when the player owns it (on a network client: asks the host, 139
// sub-code 1); each undocked ship loses its automatic docking orders.
void giveUnDockOrder(generic_object* carrier);

// The warship roles: hull class 5 (combat) or 6 (carrier).
bool isWarshipDesign(const generic_object* object);
