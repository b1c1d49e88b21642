// The native subsystem factory: planet structures built in their owner's name spaces with the external hooks.
#pragma once
#include "design/internal/subsystem_factory.h"
#include "foundation/named_values.h"

class NameSpaces;
class RWLock;

class CSubSysFact : public SubSystemFactory {
public:
    CSubSysFact() = default;
    ~CSubSysFact() override;
    CSubSysFact(const CSubSysFact&) = delete;
    CSubSysFact& operator=(const CSubSysFact&) = delete;

    void prepare(generic_object* object) override;
    subSystem* makeSubSystem(const SubSystemDef* definition) override;
    void release() override;

private:
    RWLock* heldLock = nullptr; // the owner's formula-variables lock, held for writing while prepared
    NameSpaces* spaces = nullptr;
    NamedValues objectValues; // "Object" in `spaces` while prepared
    std::vector<EvaluatedAlterHook> hooks;
};
