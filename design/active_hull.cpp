// Finishing working layouts: name cleaning, the checked build and the entry in the empire's table.
#include "design/internal/active_hull.h"

#include "app/session_state.h"
#include "design/empire_designs.h"
#include "design/hull_errors.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "foundation/log.h"

namespace {

// Turns a working layout into a design in its owner's table while the design lock is held for
// writing. A name whose design already points to a successor is refused; otherwise the new design
// either replaces the old one, with the next revision number, or enters as a new name. A refusal
// travels as a hullCreationError up to finalizeLayout, which logs it and returns null.
hull_list* buildAndEnter(const hullDraft& draft, const std::wstring& name, empire& owner, bool unchecked)
{
    hull_list* old = designNamed(&owner, name);
    if (old && old->supercededBy)
        throw hullCreationError(L"Unable to replace designs that are already updated to a new design");
    // Built before the empire is touched, so a layout the constructor refuses by throwing leaves
    // the table and the change time as they were.
    hull_list* design = new hull_list(draft, &owner, unchecked);
    design->name = name;
    owner.lastHullChange = float(currentGameTime());
    if (old) {
        design->revision = old->revision + 1;
        replaceDesign(owner, old, design);
    } else {
        enterDesign(owner, design);
    }
    return design;
}

} // namespace

hull_list* finalizeLayout(const hullDraft& draft, const std::wstring& name, empire& owner, bool unchecked)
{
    hull_list* design = nullptr;
    try {
        RWLockGuard hold(owner.memberLock(lockDesigns), true);
        design = buildAndEnter(draft, name, owner, unchecked);
    } catch (const hullCreationError& error) {
        logError("Attempted to create invalid hull '%ls'\n Error: %ls\n", name.c_str(), error.text.c_str());
        return nullptr;
    }
    return design;
}
