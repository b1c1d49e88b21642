// Finishing working layouts into an empire's designs, as design scripts do.
#pragma once
#include <string>

#include "design/hull_draft.h"

class empire;
class hull_list;

// A design name as it is registered: '\', '/' and '|' become '-', line breaks and tabs blanks, '#' a '+'.
std::wstring cleanDesignName(std::wstring name);

// Builds a design from the layout with every rule checked and enters it in the owner's table under the (already
// cleaned) name; a design of that name becomes its previous revision. On failure logs "Attempted to create
// invalid hull" with the name and the reason, changes nothing and returns null. The result belongs to the table.
hull_list* finalizeLayout(const hullDraft& draft, const std::wstring& name, empire& owner);

// Sends a design a network client has just made to the server (message 127); the network library installs it.
extern void (*sendDesignToServer)(const hull_list& design);
