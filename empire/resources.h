// Resource descriptions by name: whether a resource may be stored as cargo and what share of it is recycled.
#pragma once
#include <string>

// One description of "Game Data/resources.xml" (script type `Resource`).
class Resource {
public:
    std::wstring name;
    bool canBeCargo = false;
    float recyclePct = 0; // the `pct` of its `recycle` element
};

// Adds or replaces a description (data loading, before the game runs).
void addResource(const Resource& resource);
void clearResources();
// The description of that name, or the built-in default for any other name; never null.
const Resource* findResource(const std::wstring& name);
