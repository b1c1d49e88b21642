// Lookups in registries that were sorted once when they were filled and are only read afterwards, so that many
// threads may search them at once.
#pragma once
#include <algorithm>
#include <cassert>
#include <string>

#include "foundation/named_registry.h"

// The index of that name, or -1. The registry must be sorted already: this never sorts, never writes.
template <class Value>
int findSortedIndex(const NamedRegistry<Value>& registry, const std::wstring& name)
{
    assert((registry.isSorted() || registry.size() < 2) && "a shared registry is sorted before it is shared");
    auto less = [](const auto& element, const std::wstring& key) { return compareNames(element.name, key) < 0; };
    auto at = std::lower_bound(registry.begin(), registry.end(), name, less);
    return at != registry.end() && at->name == name ? int(at - registry.begin()) : -1;
}

// The element's value of that name, or null.
template <class Value>
const Value* findSorted(const NamedRegistry<Value>& registry, const std::wstring& name)
{
    const int at = findSortedIndex(registry, name);
    return at < 0 ? nullptr : &registry[size_t(at)].value;
}
