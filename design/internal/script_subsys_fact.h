// The script type SubSystemFactory: builds an active and a linked subsystem for previews in the active empire's
// name spaces and compares two such builds by their hints.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>

class SubSystemDef;
class generic_object;
class subSystem;

class ScriptSubSysFact {
public:
    ScriptSubSysFact() = default;
    ~ScriptSubSysFact();
    ScriptSubSysFact(const ScriptSubSysFact&) = delete;
    ScriptSubSysFact& operator=(const ScriptSubSysFact&) = delete;

    void addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void release();

    // The planet whose conditions alter the builds (a reference is held); null for none.
    void prepare(generic_object* planet);
    // Builds `linked` (when given) and then `active` for the active empire, the linked one's alter hooks altering
    // the active one. False without an active empire or active definition (nothing built), or when a build is not
    // valid (the builds are kept).
    bool generateSubSystems(const SubSystemDef* active, const SubSystemDef* linked);
    void clearSubSystems();
    // Per name: this build's hints, less its consumption and requirements, with "HP" and "Mass", minus the same of
    // the other's; the linked builds count when `withLinked`.
    void compare(const ScriptSubSysFact& other, bool withLinked);

    float objectScale = 1, objectSizeFactor = 1, activeScale = 1, linkedScale = 1;
    std::unique_ptr<subSystem> active, linked;
    std::map<std::wstring, float> hintDeltas; // in name order

private:
    std::atomic<int> refCount{1};
    generic_object* planet = nullptr;
};

// The type on both engines: declared with the other subsystem types, its members once every type exists.
void declareSubSystemFactory();
void registerSubSystemFactory();
