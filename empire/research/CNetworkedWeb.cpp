// The client's research mirror: its items, its visible set and the target it shows.
#include "empire/research/internal/CNetworkedWeb.h"

#include "empire/research/CWebItem.h"
#include "empire/research/technology_registry.h"

namespace research {

CNetworkedWeb::CNetworkedWeb()
{
    const unsigned count = getTechnologyCount();
    items.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        items.push_back(std::make_unique<CWebItem>(*getTechnology(i)));
        items.back()->resizeLinks(0); // the join data says how many links this empire's item has
        itemByDesc[getTechnology(i)] = items.back().get();
    }
}

CNetworkedWeb::~CNetworkedWeb() = default;

CWebItem* CNetworkedWeb::mirrorItem(const IWebItemDesc* technology) const
{
    return static_cast<CWebItem*>(getItem(technology));
}

// The player's choice travels as a `ResearchTargetCommand`; the mirror only shows it meanwhile.
void CNetworkedWeb::setActiveTech(const IWebItemDesc* technology, uint16_t link)
{
    if (technology)
        showActiveTech(getItem(technology), int16_t(link));
}

void CNetworkedWeb::setActiveTech(const IWebItemDesc* technology)
{
    if (technology)
        showActiveTech(getItem(technology), -1);
}

void CNetworkedWeb::showActiveTech(IWebItem* item, int32_t link)
{
    activeItem = item;
    activeLink = link;
}

IWebItem* CNetworkedWeb::getActiveTech(int32_t& link) const
{
    link = activeLink;
    return activeItem;
}

} // namespace research
