// The actions the technology files attach to levels: unlocking another technology and paying toward links.
#pragma once
#include <cstdint>
#include <string>

#include "empire/research/web_item_desc.h"

namespace research {

// Removes a lock name from another technology's item and, once it holds no locks, makes it visible.
class UnlockTech : public ILevelEvent {
public:
    UnlockTech(const std::wstring& lockName, const std::wstring& technologyId);
    void trigger(IWeb& web, IWebItem& item, float level) override;

    std::wstring lock; // empty: no lock is removed
    std::wstring targetId;

private:
    // Looked up on first use: the target may come from a later file. Written by the empire update's thread.
    const IWebItemDesc* target = nullptr;
};

// Pays an amount (or a fraction of the link's cost) toward one link of the item; a completed link's end is
// made visible. Removes no lock.
class PayLink : public ILevelEvent {
public:
    PayLink(uint32_t linkNumber, float paid, bool asPercent) : link(linkNumber), amount(paid), percent(asPercent) {}
    void trigger(IWeb& web, IWebItem& item, float level) override;

    uint32_t link;
    float amount;
    bool percent;
};

// As PayLink, toward a link drawn at random.
class PayRandLink : public ILevelEvent {
public:
    PayRandLink(float paid, bool asPercent) : amount(paid), percent(asPercent) {}
    void trigger(IWeb& web, IWebItem& item, float level) override;

    float amount;
    bool percent;
};

} // namespace research
