// The authoritative research web: building, preparing, researching.
#include "empire/research/research_web.h"

#include <algorithm>

#include "app/game_settings.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/research/internal/CNetworkedWeb.h"
#include "empire/research/CWebItem.h"
#include "empire/research/technology_registry.h"
#include "foundation/random.h"
#include "script/scripted_gui_manager.h"
#include "universe/network_link.h"

namespace research {

// By id, never by where the descriptors lie: a new web draws its links in this order from its thread's generator,
// so an order that followed the heap (which the loader thread's arena and address randomisation move between runs)
// would make one seed give other empires and another galaxy in every process.
bool sortWebItems(const std::unique_ptr<IWebItem>& a, const std::unique_ptr<IWebItem>& b)
{
    return a->getDescriptor()->getId() < b->getDescriptor()->getId();
}

CWeb::CWeb() { makeItems(); }

CWeb::~CWeb() = default;

// Items are made and sorted here but not indexed: in a new web getItem finds nothing until prepare
// has filled itemByDesc.
void CWeb::makeItems()
{
    const unsigned count = getTechnologyCount();
    items.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        items.push_back(std::make_unique<CWebItem>(*getTechnology(i)));
    std::sort(items.begin(), items.end(), sortWebItems);
}

void CWeb::prepare(empire& owner, bool initial)
{
    SLinkOptions options;
    options.noDeadEnds = getGameSetting(L"RES_NO_DEAD_ENDS", 0) != 0;
    options.randomizeLinks = getGameSetting(L"RES_RANDOMIZE_LINKS", 1) != 0;
    options.showAllTechs = getGameSetting(L"RES_SHOW_ALL_TECHS", 0) != 0;
    // This pass must finish before any links are built: buildLinks looks up items through the
    // index, and in a single pass a link to a later item would find null.
    for (const auto& item : items) {
        item->initialise(owner);
        item->publishLevel(owner);
        itemByDesc[item->getDescriptor()] = item.get();
        float level = 0, progress = 0, cost = 0, maxLevel = 0;
        item->getLevels(level, progress, cost, maxLevel);
        if (level > 0 || options.showAllTechs)
            visible.insert(item.get());
    }
    const findWebItem finder(*this);
    for (const auto& item : items)
        item->buildLinks(owner, finder, options);
}

bool CWebIndex::isTechVisible(const IWebItemDesc* technology) const
{
    IWebItem* item = getItem(technology);
    return item && visible.count(item) != 0;
}

void CWebIndex::markAsVisible(IWebItem* item)
{
    if (item)
        visible.insert(item);
}

IWebItem* CWebIndex::getItem(const IWebItemDesc* technology) const
{
    // Uses find rather than the index operator, so that asking for an unknown technology adds no
    // null entry.
    auto at = itemByDesc.find(technology);
    return at == itemByDesc.end() ? nullptr : at->second;
}

bool CWeb::addPoints(const IWebItemDesc* technology, float points, empire& owner)
{
    if (!technology)
        return false;
    // The points go to a temporary target, and continuation is false, so the empire's active
    // research stays as it is. An unknown technology gives a null item, which applyPoints refuses.
    return applyPoints(SResearchTarget{getItem(technology), false, 0}, points, owner, false);
}

bool CWeb::research(double seconds, empire& owner)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative times.
    if (!(seconds > 0))
        return false;
    // The target can still be null afterwards, when nothing is visible; applyPoints then returns
    // false.
    if (!active.item)
        chooseTargetWhenIdle();
    return applyPoints(active, float(getResearchRate() * seconds), owner, true);
}

void CWeb::setActiveTech(const IWebItemDesc* technology, uint16_t link)
{
    // An unknown technology leaves the previous target in place.
    if (IWebItem* item = getItem(technology))
        active = SResearchTarget{item, true, link};
}

void CWeb::setActiveTech(const IWebItemDesc* technology)
{
    if (IWebItem* item = getItem(technology))
        active = SResearchTarget{item, false, 0};
}

IWebItem* CWeb::getActiveTech(int32_t& link) const
{
    link = active.hasLink ? int32_t(active.link) : -1;
    return active.item;
}

// The target is taken by value on purpose: research passes the member active, which
// chooseNextTarget overwrites during the step, while applyToLink still compares the old target
// with the new one.
bool CWeb::applyPoints(SResearchTarget target, float points, empire& owner, bool continuation)
{
    if (!target.item || points < 0)
        return false;
    if (target.hasLink)
        return applyToLink(target, points, owner, continuation);
    return applyToLevel(*target.item, points, owner, continuation);
}

// A link paid already (a free one, or one kept as the target after it completed) ends the step: the research
// moves on instead of reporting the same link every frame.
bool CWeb::applyToLink(const SResearchTarget& target, float points, empire& owner, bool continuation)
{
    IWebItem& item = *target.item;
    IWebItem* end = nullptr;
    const int result = item.payLink(points, target.link, end);
    if (result == 0)
        return false;
    if (result == 2) {
        if (continuation) {
            chooseNextTarget(nullptr);
            // chooseNextTarget can fail to find an item and leave active unchanged. The target
            // then falls back to the item's own next level, since keeping the paid link would end
            // every later step here too.
            if (active.item == target.item && active.hasLink && active.link == target.link)
                active = SResearchTarget{target.item, false, 0};
        }
        return false;
    }
    const bool player = getPlayerEmpire() == &owner;
    if (player)
        scripted_gui_manager::onTechDone(&item, int(target.link));
    float paid = 0, linkCost = 0;
    item.getLinkLevels(target.link, paid, linkCost);
    // Completing a link takes one "Link" lock off its end. When no lock is left, a hidden end
    // becomes visible, while one already visible gets a fifth of the link's cost as points. A link
    // without an end gives a tenth to its own item: for a cost of 50, that is 10 points or 5.
    if (end) {
        end->removeLock(L"Link");
        if (end->getLockCount() == 0) {
            if (visible.count(end) == 0) {
                if (player)
                    scripted_gui_manager::onTechUnlocked(end);
                visible.insert(end);
            } else {
                end->addPoints(0.2f * linkCost, owner);
            }
        }
        if (continuation)
            chooseNextTarget(end);
    } else {
        item.addPoints(0.1f * linkCost, owner);
        if (continuation)
            chooseNextTarget(nullptr);
    }
    return true;
}

bool CWeb::applyToLevel(IWebItem& item, float points, empire& owner, bool continuation)
{
    float before = 0, after = 0, progress = 0, cost = 0, maxLevel = 0;
    item.getLevels(before, progress, cost, maxLevel);
    if (!item.addPoints(points, owner))
        return false;
    if (getPlayerEmpire() == &owner)
        scripted_gui_manager::onTechDone(&item, -1);
    visible.insert(&item);
    // The levels are read again because one payment may be worth several levels: going from 3 to 5
    // adds 2 to ResLevels and passes 5 to ResMaxLevel.
    item.getLevels(after, progress, cost, maxLevel);
    owner.modifyStat(L"ResLevels", statAdd, after - before);
    owner.modifyStat(L"ResMaxLevel", statMax, after);
    // Below the maximum the target stays, so the next step goes on toward the same item's next
    // level.
    if (continuation && after >= maxLevel)
        chooseNextTarget(nullptr);
    return true;
}

// A hint is taken as it is. Without one, random items are drawn until one has a level above 0; if
// none turns up, active keeps its old value, which applyToLink relies on detecting.
void CWeb::chooseNextTarget(IWebItem* hint)
{
    if (hint) {
        active = SResearchTarget{hint, false, 0};
        return;
    }
    if (items.empty())
        return;
    // The number of tries is bounded because a web may have no item above level 0, and an open
    // loop would then never end.
    for (int tries = 0; tries < 10; ++tries) {
        IWebItem* item = items[size_t(rand15() >> 1) % items.size()].get();
        float level = 0, progress = 0, cost = 0, maxLevel = 0;
        item->getLevels(level, progress, cost, maxLevel);
        if (level > 0) {
            active = SResearchTarget{item, false, 0};
            return;
        }
    }
}

void CWeb::chooseTargetWhenIdle()
{
    // Counts and picks by walking items, not the visible set: the set is ordered by pointer, so
    // the same random number could choose another technology in another run.
    size_t count = 0;
    for (const auto& item : items)
        count += visible.count(item.get());
    if (count == 0)
        return;
    size_t pick = size_t(rand15()) % count;
    for (const auto& item : items) {
        // The countdown runs only for visible items, because the left test fails first for the
        // others. With B and D visible among A to D and a pick of 1, B lowers it to 0 and D is
        // chosen.
        if (visible.count(item.get()) && pick-- == 0) {
            active = SResearchTarget{item.get(), false, 0};
            return;
        }
    }
}

// Only the server researches: a network client's empires get mirrors that the server fills.
std::unique_ptr<IWeb> createResearchWeb()
{
    if (networkLink->isClient())
        return std::make_unique<CNetworkedWeb>();
    return std::make_unique<CWeb>();
}

} // namespace research
