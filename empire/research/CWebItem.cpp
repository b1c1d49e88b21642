// One technology's state: levels, costs, links and locks.
#include "empire/research/CWebItem.h"

#include "empire/empire.h"
#include "empire/research/web_item_desc.h"
#include "foundation/common_strings.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/rwlock.h"

namespace research {

CWebItem::CWebItem(const IWebItemDesc& technology) : desc(technology)
{
    const uint32_t count = technology.getLinkCount();
    links.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        links.push_back(SWebLink{&technology.getLink(i), nullptr, 0, 1.0f});
    possibleEnds.assign(count, SWebLink{});
    // A technology is hidden behind its lock names ("Link" unless its file names others) until links and level
    // events remove them.
    technology.addLocksTo(*this);
}

void CWebItem::initialise(empire& owner)
{
    const Formula *costFormula = nullptr, *maxFormula = nullptr, *startFormula = nullptr;
    desc.getFormulas(costFormula, maxFormula, startFormula);
    {
        RWLockGuard hold(owner.memberLock(lockFormulaVars), true);
        level = calculateFormula(startFormula, owner.formulaSpaces);
        maxLevel = calculateFormula(maxFormula, owner.formulaSpaces);
    }
    publishLevel(owner);
    computeCost(owner);
    progress = 0;
}

void CWebItem::publishLevel(empire& owner) const
{
    RWLockGuard hold(owner.memberLock(lockFormulaVars), true);
    NamedValues& values = owner.techValuesHeld(desc.getId());
    values.set(L"Level", level);
    values.set(L"NextLevel", level + 1);
}

// The cost formula's "Techs.Level" reads this technology: its values are also listed under "\x01", which sorts
// before every technology id and so is asked first.
void CWebItem::computeCost(empire& owner)
{
    static const std::wstring ownName(1, wchar_t(1));
    const Formula *costFormula = nullptr, *maxFormula = nullptr, *startFormula = nullptr;
    desc.getFormulas(costFormula, maxFormula, startFormula);
    RWLockGuard hold(owner.memberLock(lockFormulaVars), true);
    owner.techVariables.setSpace(&owner.techValuesHeld(desc.getId()), ownName);
    cost = calculateFormula(costFormula, owner.formulaSpaces);
    owner.techVariables.setSpace(nullptr, ownName);
}

void CWebItem::getLevels(float& outLevel, float& outProgress, float& outCost, float& outMaxLevel) const
{
    outLevel = level;
    outProgress = progress;
    outCost = cost;
    outMaxLevel = maxLevel;
}

void CWebItem::getLinkLevels(uint32_t index, float& paid, float& linkCost) const
{
    if (index >= links.size())
        return;
    paid = links[index].paid;
    linkCost = links[index].cost;
}

IWebItem* CWebItem::getLinkEnd(uint32_t index) const { return index < links.size() ? links[index].end : nullptr; }

IWebItem* CWebItem::getPossibleLinkEnd(uint32_t index) const
{
    return index < possibleEnds.size() ? possibleEnds[index].end : nullptr;
}

void CWebItem::setPossibleLinkEnd(uint32_t index, IWebItem* end)
{
    if (index < possibleEnds.size())
        possibleEnds[index].end = end;
}

void CWebItem::setLevels(float newLevel, float newProgress, float newCost, float newMaxLevel)
{
    level = newLevel;
    progress = newProgress;
    cost = newCost;
    maxLevel = newMaxLevel;
}

void CWebItem::resizeLinks(uint32_t count)
{
    links.assign(count, SWebLink{});
    possibleEnds.assign(count, SWebLink{});
}

void CWebItem::removeLock(const std::wstring& lock) { locks.erase(internCommonString(lock)); }
void CWebItem::addLock(const std::wstring& lock) { locks.insert(internCommonString(lock)); }

// A cost of 0 or less (or not a number) would give levels for nothing, without end: research of this technology
// stops at its level, with one error line per technology and empire.
void CWebItem::reportFreeLevel(const empire& owner)
{
    if (freeLevelReported)
        return;
    freeLevelReported = true;
    logError("Technology '%ls' costs %g points at level %g for empire %i: its research stops there\n",
             desc.getId().c_str(), double(cost), double(level), int(owner.ID));
}

int CWebItem::payLink(float points, uint32_t index, IWebItem*& end)
{
    if (index >= links.size())
        return 0;
    SWebLink& link = links[index];
    if (link.paid >= link.cost)
        return 2;
    link.paid += points;
    if (link.paid < link.cost)
        return 0;
    end = link.end;
    return 1;
}

bool CWebItem::addPoints(float points, empire& owner)
{
    progress += points;
    bool reached = false;
    // A level past 2^24 no longer grows by 1: stop there rather than loop forever on a free level. A huge grant
    // pays at most `maxLevelsPerGrant` levels now; the rest of its points stay as progress for the next grants,
    // so one grant never holds the thread for millions of cost formulas.
    for (int steps = 0; level < maxLevel && progress >= cost && level + 1 != level; ++steps) {
        if (!(cost > 0)) { // also a cost that is not a number
            reportFreeLevel(owner);
            break;
        }
        if (steps == maxLevelsPerGrant)
            break;
        progress -= cost;
        level += 1;
        publishLevel(owner);
        computeCost(owner);
        desc.fireLevelEvents(*owner.researchWeb, *this, level);
        reached = true;
    }
    return reached;
}

} // namespace research
