// The research web's state of one technology.
#pragma once
#include <set>
#include <vector>

#include "empire/research/web_item.h"

namespace research {

class CWebItem : public IWebItem {
public:
    // Level 0, cost 1, maximum 1; one undrawn link per link of the technology; the technology's lock names.
    explicit CWebItem(const IWebItemDesc& technology);

    const IWebItemDesc* getDescriptor() const override { return &desc; }
    uint32_t getLinkCount() const override { return uint32_t(links.size()); }
    const SWebLink& getLink(uint32_t index) const override { return links[index]; }
    SWebLink& getLink(uint32_t index) override { return links[index]; }
    void buildLinks(empire& owner, const SWebItemSearch& finder, const SLinkOptions& options) override;
    void initialise(empire& owner) override;
    void getLevels(float& outLevel, float& outProgress, float& outCost, float& outMaxLevel) const override;
    void getLinkLevels(uint32_t index, float& paid, float& linkCost) const override;
    IWebItem* getLinkEnd(uint32_t index) const override;
    IWebItem* getPossibleLinkEnd(uint32_t index) const override;
    void setPossibleLinkEnd(uint32_t index, IWebItem* end) override;
    uint32_t getLockCount() const override { return uint32_t(locks.size()); }
    void removeLock(const std::wstring& lock) override;
    void addLock(const std::wstring& lock) override;
    int payLink(float points, uint32_t index, IWebItem*& end) override;
    bool addPoints(float points, empire& owner) override;
    void publishLevel(empire& owner) const override;
    void save(SaveFileWriter& out) const override;
    void load(SaveFileReader& in, const SWebItemSearch& finder) override;

    // A mirror's item takes what the server sent: its figures, and `count` links and possible ends, each with no
    // descriptor, no end and nothing paid.
    void setLevels(float newLevel, float newProgress, float newCost, float newMaxLevel);
    void resizeLinks(uint32_t count);

private:
    // Draws slot `j` from its own link descriptor; false when the link was removed as a dead end.
    bool drawLink(uint32_t j, empire& owner, const SWebItemSearch& finder, bool noDeadEnds);
    void computeCost(empire& owner);
    void reportFreeLevel(const empire& owner);

    static constexpr int maxLevelsPerGrant = 1000;

    const IWebItemDesc& desc;
    std::vector<SWebLink> links;
    std::vector<SWebLink> possibleEnds;
    float level = 0, progress = 0, cost = 1.0f, maxLevel = 1.0f;
    std::set<const std::wstring*> locks; // interned
    bool freeLevelReported = false;
};

} // namespace research
