// Named values and name spaces.
#include "foundation/named_values.h"

bool NamedValues::get(const std::wstring& name, float& value)
{
    const int at = values.find(name);
    if (at < 0)
        return false;
    value = values[size_t(at)].value;
    return true;
}

void NamedValues::setDefault(const std::wstring& name, float value)
{
    // The lookup comes first because getOrAdd would hand back an existing element and the
    // assignment would overwrite it; a stored 0 also counts as existing.
    if (values.find(name) < 0)
        values.getOrAdd(name, 0.f).value = value;
}

void NamedValues::set(const std::wstring& name, float value)
{
    values.getOrAdd(name, 0.f).value = value;
}

bool NameSpaces::get(const std::wstring& name, float& value)
{
    if (!children.isSorted())
        children.find(name); // sorts, so the children answer in name order
    // The first child holding the name wins: with x in both A and B, A's value is returned. Null
    // children are skipped.
    for (auto& child : children) {
        if (child.value && child.value->get(name, value))
            return true;
    }
    return false;
}

void NameSpaces::setSpace(NamedList* child, const std::wstring& name)
{
    const int at = children.find(name);
    if (!child) {
        // Erasing keeps the remaining names in order, so no new sort is needed.
        if (at >= 0)
            children.erase(at);
        return;
    }
    if (at >= 0)
        children[size_t(at)].value = child;
    else
        children.addSorted(name, child);
}
