// Building subsystem instances outside designs (planet structures, their construction items): the owner's name
// spaces and the alter hooks of the owner, its traits and the planet's conditions.
#pragma once
#include <memory>
#include <vector>

#include "empire/alter_hook.h"

class SubSystemDef;
class empire;
class generic_object;
class subSystem;

// Use: prepare, any number of makeSubSystem, release, then destroy. While prepared the factory holds the owner's
// formula-variables lock for writing (its name spaces change during a build), so release it before anything else
// on the same path needs that lock.
class SubSystemFactory {
public:
    virtual ~SubSystemFactory() = default;
    // Binds to the object's owner (releasing any earlier binding); an object without owner leaves it unprepared.
    // A planet's buildings see "Object.Scale" 10.
    virtual void prepare(generic_object* object) = 0;
    // A new instance (the caller owns it), or null while unprepared or without a definition.
    virtual subSystem* makeSubSystem(const SubSystemDef* definition) = 0;
    virtual void release() = 0;
};

std::unique_ptr<SubSystemFactory> createSubSystemFactory();

// The empire's own alter hooks, then each trait's in trait id order. The caller keeps the traits from changing.
std::vector<EvaluatedAlterHook> ownerAlterHooks(const empire& owner);
// The alter hooks that reach what the empire builds: its own, each trait's (in trait id order), then, for a planet,
// each of its conditions' hooks in order. Takes the empire's traits lock for reading; the caller holds the planet's
// lock.
std::vector<EvaluatedAlterHook> collectAlterHooks(const empire& owner, const generic_object* object);
