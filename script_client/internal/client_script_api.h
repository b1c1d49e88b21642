// The client scripts' camera, selection, time, speed, menu and save functions.
#pragma once
#include "render/view/selection.h"

namespace AngelScript {
class asIScriptContext;
class asIScriptFunction;
class asIScriptObject;
}
class SystemLockable;
class solarSystem;

// Registers them on the engines that exist, in their fixed order.
void registerClientFunctions();

// Runs a script callback's `act` on each selected object. With `lockSystems` it holds the lock of the object's
// system during the call, one system at a time, kept across consecutive objects of the same system.
class ScriptedEachSelected : public SelectedObjectAction {
public:
    ScriptedEachSelected(AngelScript::asIScriptFunction* method, AngelScript::asIScriptObject* callback,
                         bool lockSystems);
    ~ScriptedEachSelected() override;
    ScriptedEachSelected(const ScriptedEachSelected&) = delete;
    ScriptedEachSelected& operator=(const ScriptedEachSelected&) = delete;
    void act(graphicsObject* g) override;

private:
    AngelScript::asIScriptFunction* method;
    AngelScript::asIScriptObject* callback;
    AngelScript::asIScriptContext* context;
    bool lockSystems;
    SystemLockable* lockedSystem = nullptr;
};

// "void doForEachSelectedObject(SelectedCallback&, bool)".
void doForEachSelectedObject(AngelScript::asIScriptObject* callback, bool lockSystems);

// "System@+ getRandomSystem()": a child of the current galaxy drawn with the thread's generator, when it is a
// system; else (or without children) null.
solarSystem* getRandomSystem();
