// Treaties: their clauses, and the clauses' hooks combined into the treaty's results.
#include "empire/internal/CTreaty.h"

#include <algorithm>

// Holds the clauses of an agreement between two empires and merges their hook results into one
// result for the treaty. The treaty owns one reference for each entry in its list, taken in
// addClause and given back on removal or destruction. Each hook round skips clauses that have
// ended and swaps the two empires for a reversed clause. begin runs through all live clauses,
// while tick, end and fail share a helper that stops at the first decision.
ITreaty* createTreaty(empire* from, empire* to) { return new CTreaty(from, to); }

CTreaty::~CTreaty()
{
    for (IClause* clause : clauses)
        clause->drop();
}

const IClause* CTreaty::getClause(unsigned index) const { return index < clauses.size() ? clauses[index] : nullptr; }
IClause* CTreaty::getClause(unsigned index) { return index < clauses.size() ? clauses[index] : nullptr; }

void CTreaty::removeClause(IClause* clause)
{
    // The search runs backwards to find the last occurrence: in a list A, B, A, removing A takes
    // index 2 and leaves A, B.
    auto last = std::find(clauses.rbegin(), clauses.rend(), clause);
    if (last == clauses.rend())
        return;
    // A reverse iterator's base lies one element further on, so it is advanced by one to name the
    // found element itself.
    clauses.erase(std::next(last).base());
    clause->drop();
}

void CTreaty::removeClause(unsigned index)
{
    if (index >= clauses.size())
        return;
    // The pointer is kept because erase removes the slot, and the drop comes last because it may
    // delete the clause.
    IClause* clause = clauses[index];
    clauses.erase(clauses.begin() + index);
    clause->drop();
}

void CTreaty::addClause(IClause* clause)
{
    if (!clause)
        return;
    clause->grab();
    clauses.push_back(clause);
}

ClauseState CTreaty::runClause(IClause& clause, ClauseState (IClause::*hook)(empire*, empire*))
{
    return clause.isReversed() ? (clause.*hook)(toEmpire, fromEmpire) : (clause.*hook)(fromEmpire, toEmpire);
}

ClauseState CTreaty::begin()
{
    // Every live clause begins, even after one has decided: each may have set something up to be ended.
    bool anyFailed = false, anyEnded = false, anyGoesOn = false;
    for (IClause* clause : clauses) {
        if (clause->isClauseEnded())
            continue;
        const ClauseState result = runClause(*clause, &IClause::begin);
        anyFailed |= result == CS_FAILED;
        anyEnded |= result == CS_ENDED;
        anyGoesOn |= result != CS_ENDED && result != CS_FAILED;
    }
    // A failure outranks the other results, but it is reported only after the remaining clauses
    // have begun.
    if (anyFailed)
        return CS_FAILED;
    return anyGoesOn && !anyEnded ? CS_NOCHANGE : CS_ENDED;
}

namespace {

// A round of tick, end or fail: the first clause that ends or fails the treaty ends the round.
template <class Call>
ClauseState firstDecision(const std::vector<IClause*>& clauses, const Call& call)
{
    bool anyLive = false;
    for (IClause* clause : clauses) {
        if (clause->isClauseEnded())
            continue;
        // Set before the call, so a lone clause that answers CS_CLAUSE_ENDED still yields
        // CS_NOCHANGE in this round; once it reports itself ended, the next round finds nothing
        // live and yields CS_ENDED.
        anyLive = true;
        const ClauseState result = call(*clause);
        if (result == CS_ENDED || result == CS_FAILED)
            return result;
    }
    return anyLive ? CS_NOCHANGE : CS_ENDED;
}

} // namespace

ClauseState CTreaty::tick(double seconds)
{
    return firstDecision(clauses, [&](IClause& clause) {
        // The swap is written out here because runClause takes only hooks without the seconds
        // argument.
        return clause.isReversed() ? clause.tick(toEmpire, fromEmpire, seconds)
                                   : clause.tick(fromEmpire, toEmpire, seconds);
    });
}

ClauseState CTreaty::end()
{
    return firstDecision(clauses, [&](IClause& clause) { return runClause(clause, &IClause::end); });
}

ClauseState CTreaty::fail()
{
    return firstDecision(clauses, [&](IClause& clause) { return runClause(clause, &IClause::fail); });
}

bool CTreaty::hasTag(const std::wstring& tag) const
{
    return std::any_of(clauses.begin(), clauses.end(), [&](const IClause* clause) { return clause->hasTag(tag); });
}

bool CTreaty::isCompatible(const ITreaty& other) const
{
    // The direction of the offer does not matter: A to B and B to A are the same pair.
    const bool samePair = (other.getFromEmpire() == fromEmpire && other.getToEmpire() == toEmpire) ||
                          (other.getFromEmpire() == toEmpire && other.getToEmpire() == fromEmpire);
    if (!samePair)
        return true;
    return std::all_of(clauses.begin(), clauses.end(),
                       [&](const IClause* clause) { return clause->isCompatible(other); });
}

void CTreaty::setState(int32_t newState) { state.store(newState, std::memory_order_release); }
