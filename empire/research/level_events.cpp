// Level events: unlocking a technology, paying toward a chosen or a random link.
#include "empire/research/internal/level_events.h"

#include "empire/research/research_web.h"
#include "empire/research/technology_registry.h"
#include "empire/research/web_item.h"
#include "foundation/random.h"

namespace research {

namespace {

void payToward(IWeb& web, IWebItem& item, uint32_t link, float amount, bool percent)
{
    // getLinkLevels and payLink ignore an index past the end, but the early return also avoids
    // working out a payment from a cost of 0.
    if (link >= item.getLinkCount())
        return;
    float paid = 0, cost = 0;
    item.getLinkLevels(link, paid, cost);
    IWebItem* end = nullptr;
    // A percent amount is a fraction of the link's cost: 0.25 of a cost of 200 pays 50. payLink
    // sets the end only when this payment completes the link (1); for a link already paid (2) it
    // stays null, so nothing is shown again.
    if (item.payLink(percent ? amount * cost : amount, link, end) != 0 && end)
        web.markAsVisible(end);
}

} // namespace

UnlockTech::UnlockTech(const std::wstring& lockName, const std::wstring& technologyId)
    : lock(lockName), targetId(technologyId), target(findTechnology(technologyId))
{
}

void UnlockTech::trigger(IWeb& web, IWebItem& item, float level)
{
    if (!target)
        target = findTechnology(targetId);
    IWebItem* unlocked = target ? web.getItem(target) : nullptr;
    if (!unlocked)
        return;
    // With two locks held, the first removal leaves one and the technology stays hidden; removing
    // the second shows it. An empty lock name skips the count, so the technology is shown whatever
    // locks remain.
    if (!lock.empty()) {
        unlocked->removeLock(lock);
        if (unlocked->getLockCount() != 0)
            return;
    }
    web.markAsVisible(unlocked);
}

void PayLink::trigger(IWeb& web, IWebItem& item, float level) { payToward(web, item, link, amount, percent); }

void PayRandLink::trigger(IWeb& web, IWebItem& item, float level)
{
    const uint32_t count = item.getLinkCount();
    if (count == 0)
        return;
    // The count must not be 0 for the modulo. A draw of 30 with 4 links gives 7 % 4, link 3; if
    // that link is already paid, the payment is not made.
    payToward(web, item, uint32_t(rand15() >> 2) % count, amount, percent);
}

} // namespace research
