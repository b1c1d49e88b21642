// Which subsystem definitions an empire has unlocked, and at what level.
#include <algorithm>

#include "empire/empire.h"
#include "empire/empire_design_link.h"
#include "foundation/localisation.h"
#include "universe/network_link.h"

namespace {

// Keeps the list of unlocked subsystem definitions with their levels, sorted by definition pointer
// so that updates and lookups can use a binary search. updateSubSystems asks the design link about
// each definition against the empire's formula variables, then posts the news once both locks are
// released. The two getters read the same list under a read hold.
bool byDefinition(const empire::curSysLevel& entry, const SubSystemDef* type) { return entry.type < type; }

// "#c:green##link:h:qv-ss:<id>#<unlocked text><name>#link##c#": a link to the definition.
std::wstring unlockText(const SubSystemNotice& notice)
{
    const wchar_t* key = notice.structure ? L"#EM_StructUnlocked" : L"#EM_SubSysUnlocked";
    return L"#c:green##link:h:qv-ss:" + std::to_wstring(notice.id) + L"#" + translate(key) + notice.name +
           L"#link##c#";
}

} // namespace

void empire::updateSubSystems()
{
    EmpireDesignLink& link = *empireDesigns;
    std::vector<const SubSystemDef*> unlocked;
    {
        RWLockGuard levelsHold(memberLock(lockSubSysLevels), true);
        RWLockGuard spacesHold(memberLock(lockFormulaVars), false); // after lockSubSysLevels, as everywhere
        // An empty list means the first fill: what an empire starts with is marked as unlocked but
        // not announced.
        const bool first = subSysLevels.empty();
        subSysLevels.reserve(link.subSystemDefCount());
        for (unsigned i = 0, n = link.subSystemDefCount(); i < n; ++i) {
            const SubSystemDef* type = link.subSystemDefAt(i);
            float level = 0;
            // Nothing is erased here: a definition that no longer passes keeps its entry and its
            // last level.
            if (!link.unlockLevel(type, formulaSpaces, level))
                continue;
            auto at = std::lower_bound(subSysLevels.begin(), subSysLevels.end(), type, byDefinition);
            if (at != subSysLevels.end() && at->type == type) {
                at->level = level;
                continue;
            }
            subSysLevels.insert(at, {type, level});
            link.markUnlocked(type, mask);
            if (!first)
                unlocked.push_back(type);
        }
    }
    // A client keeps its levels up to date but posts no messages of its own.
    if (networkLink->isClient())
        return;
    for (const SubSystemDef* type : unlocked)
        addMessage(unlockText(link.describe(type)), "research", 0, -1);
}

// Returns a copy, so the caller can walk it without the lock.
std::vector<empire::curSysLevel> empire::getSubSysLevels() const
{
    RWLockGuard hold(memberLock(lockSubSysLevels), false);
    return subSysLevels;
}

// When false, the caller's level is left untouched.
bool empire::getSubSysLevel(const SubSystemDef* type, float& level) const
{
    RWLockGuard hold(memberLock(lockSubSysLevels), false);
    auto at = std::lower_bound(subSysLevels.begin(), subSysLevels.end(), type, byDefinition);
    if (at == subSysLevels.end() || at->type != type)
        return false;
    level = at->level;
    return true;
}
