// Proposing, answering, activating and filing treaties, and what an empire asks of its treaties.
#include <algorithm>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/diplomacy_jobs.h"
#include "empire/diplomacy/internal/relation_news.h"
#include "empire/empire.h"
#include "empire/empire_player_commands.h"

namespace {

// Carries a treaty from offer to end. An offer is checked and submitted as a command, which files
// the same object in both empires' proposals; assigning a treaty instead queues a job for each
// side. On activation the proposer's side alone runs the hooks and posts the news, while the other
// side just lists the treaty. The lists hold counted references under the treaty lock, which must
// be re-entrant: filing a proposal takes it twice.
empire* otherParty(const ITreaty& treaty, const empire& side)
{
    return treaty.getFromEmpire() == &side ? treaty.getToEmpire() : treaty.getFromEmpire();
}

} // namespace

void assignTreaty(ITreaty* treaty, bool runHooks)
{
    treaty->getFromEmpire()->addJob(new assignTreatyJob(treaty, runHooks));
    treaty->getToEmpire()->addJob(new assignTreatyJob(treaty, runHooks));
}

bool proposeTreaty(ITreaty* treaty)
{
    empire* from = treaty->getFromEmpire();
    empire* to = treaty->getToEmpire();
    if (!from || !to || from == to)
        return false;
    // A proposal waits until the pending one of the two is settled; an offensive treaty is imposed whatever is
    // pending.
    const bool imposed = isImposed(*treaty);
    // Both sides file a pending proposal under the other empire, so this finds an offer made in
    // either direction.
    if (!imposed && from->getProposal(to))
        return false;
    return submit(TreatyProposalCommand(*treaty, imposed));
}

bool empire::setProposal(empire* other, ITreaty* treaty)
{
    if (!other || other == this)
        return false;
    RWLockGuard hold(memberLock(lockTreaties), true);
    treatiesChanged = true;
    auto entry = proposals.find(other);
    if (treaty) {
        if (entry != proposals.end() && entry->second)
            return false;
        treaty->grab();
        proposals[other] = treaty;
    } else if (entry != proposals.end()) {
        if (ITreaty* withdrawn = entry->second) {
            // If A offered to B, both hold the same object: A clearing its entry ends the treaty
            // for B too, while B clearing its own only gives up B's reference. The mark precedes
            // the drop, which may free the treaty.
            if (withdrawn->getFromEmpire() == this)
                withdrawn->markEnded();
            withdrawn->drop();
        }
        proposals.erase(entry);
    }
    return true;
}

ITreaty* empire::getProposal(const empire* other)
{
    // The lock is released on return and no reference is added, so a caller that goes on to use
    // the treaty must hold the lock itself, as the answer command does.
    RWLockGuard hold(memberLock(lockTreaties), false);
    auto entry = proposals.find(other);
    return entry == proposals.end() ? nullptr : entry->second;
}

void empire::activateTreaty(ITreaty* treaty)
{
    if (!treaty || treaty->getClauseCount() == 0)
        return;
    RWLockGuard hold(memberLock(lockTreaties), true);
    // Either side may go first: a treaty the proposer has already ended is not listed here, and
    // one that fails later is marked through the shared object.
    if (treaty->getFromEmpire() != this) {
        if (!treaty->isEnded()) {
            treaty->grab();
            treaties.push_back(treaty);
            treatiesChanged = true;
        }
        return;
    }
    // An empty list is compatible. On a clash begin never runs, so neither end nor fail is called
    // below and the treaty is just marked ended.
    const bool compatible = std::all_of(treaties.begin(), treaties.end(),
                                        [&](const ITreaty* existing) { return treaty->isCompatible(*existing); });
    const ClauseState start = compatible ? treaty->begin() : CS_FAILED;
    // Signed is what the players read of a treaty that began, even one whose work was done as it began; one
    // refused as it began was never in force.
    if (start == CS_NOCHANGE || start == CS_ENDED)
        tellRelationNews(this, treaty->getToEmpire(), RelationNews::treatySigned);
    if (start == CS_NOCHANGE) {
        treaty->grab();
        treaties.push_back(treaty);
        treatiesChanged = true;
        return;
    }
    if (compatible && start == CS_ENDED)
        treaty->end();
    else if (compatible)
        treaty->fail();
    treaty->markEnded();
}

void empire::fileTreaty(ITreaty* treaty)
{
    if (!treaty)
        return;
    RWLockGuard hold(memberLock(lockTreaties), true);
    if (treaty->isEnded())
        return;
    if (treaty->getState() == treatyProposed) {
        setProposal(otherParty(*treaty, *this), treaty);
    } else if (treaty->getState() == treatyAccepted) {
        treaty->grab();
        treaties.push_back(treaty);
        treatiesChanged = true;
    }
}

void empire::clearTreatiesWith(const empire* other)
{
    if (!other)
        return;
    RWLockGuard hold(memberLock(lockTreaties), true);
    // By index: the end hooks run in between.
    for (size_t i = 0; i < treaties.size(); ++i) {
        ITreaty* treaty = treaties[i];
        // Takes only treaties this empire offered; those the other empire offered need a call on
        // that empire.
        if (treaty->getFromEmpire() != this || treaty->getToEmpire() != other || treaty->isEnded())
            continue;
        treaty->end();
        treaty->markEnded();
        treatiesChanged = true;
        tellRelationNews(this, treaty->getToEmpire(), RelationNews::treatyBroken);
    }
}

bool empire::hasTreatyTag(const empire* other, const std::wstring& tag)
{
    RWLockGuard hold(memberLock(lockTreaties), false);
    return std::any_of(treaties.begin(), treaties.end(), [&](const ITreaty* treaty) {
        return (treaty->getFromEmpire() == other || treaty->getToEmpire() == other) && treaty->hasTag(tag);
    });
}

void empire::forgetTreaties()
{
    RWLockGuard hold(memberLock(lockTreaties), true);
    for (ITreaty* treaty : treaties) {
        // The other party may still list the same object, so the mark must be set before this
        // reference goes.
        treaty->markEnded();
        treaty->drop();
    }
    treaties.clear();
    for (auto& [other, treaty] : proposals) {
        if (!treaty)
            continue;
        treaty->markEnded();
        treaty->drop();
    }
    proposals.clear();
}
