// The variables a design's formulas see while it is built or revised.
#pragma once
#include <string>

#include "foundation/named_values.h"

// The variables a design's formulas see while it is built, in the owner's name spaces until the build ends:
// "Object" holds the hull's Scale and Size; the list named U+0001, which is searched first, the subsystem's own
// Scale.
class BuildVariables {
public:
    BuildVariables(NameSpaces& ownerSpaces, float hullScale) : spaces(ownerSpaces)
    {
        object.set(L"Scale", hullScale);
        object.set(L"Size", hullScale * 15.0f);
        spaces.setSpace(&object, L"Object");
        spaces.setSpace(&own, ownName());
    }
    ~BuildVariables()
    {
        spaces.setSpace(nullptr, L"Object");
        spaces.setSpace(nullptr, ownName());
    }
    BuildVariables(const BuildVariables&) = delete;
    BuildVariables& operator=(const BuildVariables&) = delete;
    void setScale(float scale) { own.set(L"Scale", scale); }

private:
    static std::wstring ownName() { return std::wstring(1, wchar_t(1)); }
    NameSpaces& spaces;
    NamedValues object, own;
};
