// The design table of empires.
#include "design/empire_designs.h"

#include "design/hull_list.h"
#include "empire/empire.h"

// Searches an empire's design table from end to end; the table is a plain vector in order of
// entry. New designs go to the back, so a later place means a newer design, and nothing here
// removes or moves an entry.
int designIndexOf(const hull_list* design)
{
    if (!design || !design->owner)
        return -1;
    const std::vector<hull_list*>& table = design->owner->designs;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == design)
            return int(i);
    return -1;
}

hull_list* designAt(const empire* owner, int index)
{
    if (!owner || index < 0 || size_t(index) >= owner->designs.size())
        return nullptr;
    return owner->designs[size_t(index)];
}

hull_list* designNamed(const empire* owner, const std::wstring& name)
{
    if (!owner)
        return nullptr;
    // Searched from the back because names may repeat: with Scout at places 2 and 5, the one at 5
    // is returned.
    for (auto at = owner->designs.rbegin(); at != owner->designs.rend(); ++at)
        if ((*at)->name == name)
            return *at;
    return nullptr;
}

void enterDesign(empire& owner, hull_list* design) { owner.designs.push_back(design); }

void replaceDesign(empire& owner, hull_list* old, hull_list* revision)
{
    enterDesign(owner, revision);
    if (!old)
        return;
    old->obsolete = true;
    old->supercededBy = revision;
}
