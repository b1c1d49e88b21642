// Named float variables for formulas: flat lists and name spaces of groups ("Group.var").
#pragma once
#include <string>

#include "foundation/named_registry.h"

// What a formula reads its variables through.
class NamedList {
public:
    enum ListType { LIST_VALUES = 0, LIST_SPACES = 2 };
    virtual ~NamedList() = default;
    virtual int getListType() const = 0;
    // True and the value when present; false with `value` untouched when absent.
    virtual bool get(const std::wstring& name, float& value) = 0;
    // Sets the variable only when it does not exist yet.
    virtual void setDefault(const std::wstring& name, float value) = 0;
    virtual void set(const std::wstring& name, float value) = 0;
};

// A flat set of variables. No lock: its owner guards it.
class NamedValues : public NamedList {
public:
    int getListType() const override { return LIST_VALUES; }
    bool get(const std::wstring& name, float& value) override;
    void setDefault(const std::wstring& name, float value) override;
    void set(const std::wstring& name, float value) override;

    NamedRegistry<float>& registry() { return values; }

protected:
    NamedRegistry<float> values;
};

// Named child lists, not owned: a child stays alive while registered. A plain name is searched in every child in
// name order; the inherited value registry stays empty.
class NameSpaces : public NamedValues {
public:
    int getListType() const override { return LIST_SPACES; }
    bool get(const std::wstring& name, float& value) override;
    void setDefault(const std::wstring&, float) override {}
    void set(const std::wstring&, float) override {}

    // Registers, replaces, or (with null) removes the child of that name.
    void setSpace(NamedList* child, const std::wstring& name);
    // The child of that name, or null.
    NamedList* space(const std::wstring& name) { return findNamedPtr(name, children); }

    PtrNamedRegistry<NamedList>& childRegistry() { return children; }

private:
    PtrNamedRegistry<NamedList> children;
};
