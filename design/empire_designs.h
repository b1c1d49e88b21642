// An empire's design table: designs by place and by name, entering new ones and replacing one by its revision.
// The callers hold the empire's lockDesigns (reading for the lookups, writing for the changes).
#pragma once
#include <string>

class empire;
class hull_list;

// The design's place in its owner's table, or -1.
int designIndexOf(const hull_list* design);
// The design at a place in the table, or null.
hull_list* designAt(const empire* owner, int index);
// The newest design of that name in the table, or null.
hull_list* designNamed(const empire* owner, const std::wstring& name);
// Takes over the caller's reference.
void enterDesign(empire& owner, hull_list* design);
// Enters the revision (taking over the caller's reference) and marks the old design obsolete and superseded by it.
void replaceDesign(empire& owner, hull_list* old, hull_list* revision);
