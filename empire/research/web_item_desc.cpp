// Technology descriptors: ties, tags, lock names, links and level events.
#include "empire/research/web_item_desc.h"

#include <cmath>

#include "empire/research/web_item.h"
#include "foundation/common_strings.h"

namespace research {

namespace {
constexpr float levelTolerance = 1e-6f;
}

// The name starts as the id, so a technology whose file gives no name still shows something
// readable. The default formulas give cost 1, start level 0 and a maximum of 999999999, so a
// descriptor can be used before setFormulas is called.
CWebItemDesc::CWebItemDesc(const std::wstring& technologyId)
    : id(technologyId), name(technologyId), costFormula(makeFormula(L"1")), startLevelFormula(makeFormula(L"0")),
      maxLevelFormula(makeFormula(L"999999999"))
{
}

SWebTieDesc* CWebItemDesc::addTie(const SubSystemDef* system, int32_t level)
{
    auto tie = std::make_unique<SWebTieDesc>();
    tie->level = level;
    tie->system = system;
    tie->desc = this;
    ties.push_back(std::move(tie));
    // The tie lives on the heap, so this pointer stays good while the vector grows; it ends when
    // removeTiesOf drops the tie or the descriptor goes.
    return ties.back().get();
}

SWebTieDesc* CWebItemDesc::getTie(uint32_t index) const
{
    return index < ties.size() ? ties[index].get() : nullptr;
}

void CWebItemDesc::removeTiesOf(const SubSystemDef* system)
{
    // Destroys the ties, so pointers from addTie for this definition dangle afterwards. The
    // remaining ties move down: with ties A, B, A, removing A leaves B at index 0.
    std::erase_if(ties, [&](const std::unique_ptr<SWebTieDesc>& tie) { return tie->system == system; });
}

void CWebItemDesc::getFormulas(const Formula*& cost, const Formula*& maxLevel, const Formula*& startLevel) const
{
    cost = &costFormula;
    maxLevel = &maxLevelFormula;
    startLevel = &startLevelFormula;
}

void CWebItemDesc::setFormulas(Formula cost, Formula maxLevel, Formula startLevel)
{
    costFormula = std::move(cost);
    maxLevelFormula = std::move(maxLevel);
    startLevelFormula = std::move(startLevel);
}

bool CWebItemDesc::hasTag(const std::wstring& tag) const
{
    // The set is ordered by address, and the caller's text need not be the interned one, so the
    // texts themselves are compared one by one.
    for (const std::wstring* known : tags)
        if (*known == tag)
            return true;
    return false;
}

// Equal texts share one interned address, so adding the same tag twice keeps a single entry.
void CWebItemDesc::addTag(const std::wstring& tag) { tags.insert(internCommonString(tag)); }
void CWebItemDesc::addLock(const std::wstring& lock) { locks.insert(internCommonString(lock)); }

void CWebItemDesc::addLocksTo(IWebItem& item) const
{
    // The order is that of the interned addresses, not the alphabet or the file, so nothing may
    // rely on which lock is added first.
    for (const std::wstring* lock : locks)
        item.addLock(*lock);
}

SWebLinkDesc& CWebItemDesc::addLink()
{
    links.push_back(std::make_unique<SWebLinkDesc>());
    return *links.back();
}

void CWebItemDesc::addLevelEvent(float level, std::unique_ptr<ILevelEvent> event)
{
    // A multimap keeps equal keys in insertion order: events of one level run in registration order.
    levelEvents.emplace(level, std::move(event));
}

void CWebItemDesc::fireLevelEvents(IWeb& web, IWebItem& item, float level) const
{
    auto at = levelEvents.lower_bound(level);
    if (at == levelEvents.end() || std::fabs(at->first - level) > levelTolerance)
        return;
    for (; at != levelEvents.end() && at->first <= level; ++at)
        at->second->trigger(web, item, level);
}

} // namespace research
