// The empire's designs as the empire sees them: the update's design pass, revisions, foreign copies and the
// obsolete flag. The design library does the work (empireDesigns).
#include <algorithm>

#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_design_link.h"
#include "empire/empire_player_commands.h"

namespace {
// The most designs one pass looks at: the pass runs once a game second.
constexpr uint32_t designsPerPass = 5;
}

// A pass that revises a design stops there and goes on from the same design a second later.
void empire::updateDesigns()
{
    const double now = currentGameTime();
    if (!(now - lastDesignUpdate > 1.0))
        return;
    EmpireDesignLink& link = *empireDesigns;
    RWLockGuard hold(memberLock(lockDesigns), true);
    const size_t count = designs.size();
    for (uint32_t visited = 0; visited < std::min<size_t>(designsPerPass, count); ++visited) {
        if (designCursor >= count)
            designCursor = 0;
        hull_list* design = designs[designCursor];
        if (link.wantsUpdates(design) && link.getNewestLayout(*this, design, -1) != design)
            break;
        designCursor = uint32_t((designCursor + 1) % designs.size());
    }
    lastDesignUpdate = now;
}

hull_list* empire::getCurrentLayout(const std::wstring& layoutName, float threshold)
{
    return empireDesigns->getCurrentLayout(*this, layoutName, threshold);
}

hull_list* empire::getNewestLayout(hull_list* design, float threshold)
{
    return empireDesigns->getNewestLayout(*this, design, threshold);
}

hull_list* empire::reviseLayout(hull_list* old, hull_list* revised)
{
    return empireDesigns->reviseLayout(*this, old, revised);
}

hull_list* empire::acquireForeignHull(hull_list* design) { return empireDesigns->acquireForeignHull(*this, design); }

bool empire::hasForeignHull(const hull_list* design) const { return empireDesigns->hasForeignHull(*this, design); }

// The flip is the player's command of the flag's new value: on a network client the host sets the same value.
void empire::toggleObsolete(const std::wstring& layoutName)
{
    DesignSettingsChange change;
    if (!empireDesigns->readDesignSettings(*this, layoutName, change))
        return;
    change.obsolete = !change.obsolete;
    submit(DesignSettingsCommand(*this, change));
}
