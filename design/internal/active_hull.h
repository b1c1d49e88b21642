// Finishing working layouts into an empire's designs, as design scripts do.
#pragma once
#include <string>

#include "design/hull_draft.h"

class empire;
class hull_list;

// Builds a design from the layout with every rule checked (unless `unchecked`: a design the host made) and enters it in the owner's table under the name
// (already cleaned by hullNameText); a design of that name becomes its previous revision. On failure logs
// "Attempted to create invalid hull" with the name and the reason, changes nothing and returns null. The result
// belongs to the table.
hull_list* finalizeLayout(const hullDraft& draft, const std::wstring& name, empire& owner, bool unchecked = false);
