// Planet structure items: a new structure, and the rebuilding of one at the empire's current levels.
#pragma once
#include <stdexcept>

#include "orders/construction/constructible.h"

class SubSystemDef;
class objHabitation;
class subSystem;

// The rebuild would improve nothing: the caller queues no item.
class InvalidConstruct : public std::runtime_error {
public:
    InvalidConstruct() : std::runtime_error("nothing to improve") {}
};

class StructureConstructible : public constructible {
public:
    // A structure of the definition, made for the planet now (its costs are the instance's).
    StructureConstructible(const SubSystemDef* definition, objHabitation* planet);
    ~StructureConstructible() override;

    // Hands the instance to the planet (it owns it from then on).
    void build(generic_object* object) override;
    // On a planet: only while it has room for one more structure.
    bool isValid(generic_object* object) override;
    std::wstring name() const override;
    std::wstring kind() const override { return L"structure"; }
    int messageClass() const override { return 0; }
    void save(SaveFileWriter& out) const override;
    constructible* clone() const override;

    const SubSystemDef* getDefinition() const { return definition; }
    static StructureConstructible* loadItem(SaveFileReader& in);

private:
    StructureConstructible() = default;

    subSystem* instance = nullptr; // owned until built
    const SubSystemDef* definition = nullptr;
    objHabitation* planet = nullptr; // not counted: set when built, read by clone right after
};

class RebuildStructureConstructible : public constructible {
public:
    // Throws InvalidConstruct when a fresh instance raises none of the definition's level-dependent values.
    RebuildStructureConstructible(subSystem* oldInstance, objHabitation* planet);
    ~RebuildStructureConstructible() override;

    // Replaces the old instance in its slot, when the planet still holds it.
    void build(generic_object* object) override;
    // Refused while another rebuild of the same structure is queued on the object.
    bool isValid(generic_object* object) override;
    std::wstring name() const override;
    std::wstring kind() const override { return L"rebuild"; }
    int messageClass() const override { return 0; }

private:
    subSystem* oldInstance;           // the planet's
    subSystem* newInstance = nullptr; // owned until built
};
