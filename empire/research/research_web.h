// An empire's research web: its private state of the game's technologies and its research rate.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "empire/research/web_item.h"

class empire;
class SaveFileReader;
class SaveFileWriter;

class SaveFileReader;
class SaveFileWriter;

namespace research {

class IWebItemDesc;

// The web of one empire, owned by the empire record. Changes happen under the empire's research lock; the rate
// may be read without it.
class IWeb {
public:
    virtual ~IWeb() = default;
    // Once per new empire (never after a load): start levels, visibility and the links' draw.
    virtual void prepare(empire& owner, bool initial) = 0;
    // Points toward the technology's next level, without moving on to another target.
    virtual bool addPoints(const IWebItemDesc* technology, float points, empire& owner) = 0;
    virtual uint32_t getVisibleCount() const = 0;
    virtual bool isTechVisible(const IWebItemDesc* technology) const = 0;
    virtual void markAsVisible(IWebItem* item) = 0;
    virtual IWebItem* getItem(const IWebItemDesc* technology) const = 0;
    // Research points per game second.
    virtual double getResearchRate() const = 0;
    virtual void setResearchRate(double rate) = 0;
    virtual void addResearchRate(double amount) = 0;
    // One step of the active target: true when a level was reached or a link completed in this call.
    virtual bool research(double seconds, empire& owner) = 0;
    // No visibility or range check: callers check first.
    virtual void setActiveTech(const IWebItemDesc* technology, uint16_t link) = 0;
    virtual void setActiveTech(const IWebItemDesc* technology) = 0;
    // The target's item (null: none); `link` gets the target link, -1 for the item's next level.
    virtual IWebItem* getActiveTech(int32_t& link) const = 0;
    virtual void save(SaveFileWriter& out) const = 0;
};

// What is being researched: an item's next level, or one of its links.
struct SResearchTarget {
    IWebItem* item = nullptr;
    bool hasLink = false;
    uint16_t link = 0;
};

// What every web keeps: the index of its items, which ones its empire sees, and the research rate (read without
// the research lock). The derived web owns the items.
class CWebIndex : public IWeb {
public:
    uint32_t getVisibleCount() const override { return uint32_t(visible.size()); }
    bool isTechVisible(const IWebItemDesc* technology) const override;
    void markAsVisible(IWebItem* item) override;
    IWebItem* getItem(const IWebItemDesc* technology) const override;
    double getResearchRate() const override { return researchRate.load(std::memory_order_relaxed); }
    void setResearchRate(double rate) override { researchRate.store(rate, std::memory_order_relaxed); }

protected:
    std::map<const IWebItemDesc*, IWebItem*> itemByDesc;
    std::set<IWebItem*> visible;
    std::atomic<double> researchRate{0};
};

// The authoritative web of a single-player game or a host. Owns its items.
class CWeb : public CWebIndex {
public:
    CWeb();
    // Reads a saved web; throws SaveFileError 4 on a short read and 5 for a record naming no technology.
    CWeb(empire& owner, SaveFileReader& in);
    ~CWeb() override;

    void prepare(empire& owner, bool initial) override;
    bool addPoints(const IWebItemDesc* technology, float points, empire& owner) override;
    // Writers hold the research lock, so a plain read-then-store adds nothing twice.
    void addResearchRate(double amount) override { setResearchRate(getResearchRate() + amount); }
    bool research(double seconds, empire& owner) override;
    void setActiveTech(const IWebItemDesc* technology, uint16_t link) override;
    void setActiveTech(const IWebItemDesc* technology) override;
    IWebItem* getActiveTech(int32_t& link) const override;
    void save(SaveFileWriter& out) const override;

    // Items in their fixed order.
    const std::vector<std::unique_ptr<IWebItem>>& allItems() const { return items; }

private:
    bool applyPoints(SResearchTarget target, float points, empire& owner, bool continuation);
    bool applyToLink(const SResearchTarget& target, float points, empire& owner, bool continuation);
    bool applyToLevel(IWebItem& item, float points, empire& owner, bool continuation);
    void chooseNextTarget(IWebItem* hint);
    // A web that has no target yet (a new game before anyone chose) takes a random visible technology, so that
    // research starts rising; nothing when none is visible.
    void chooseTargetWhenIdle();
    void makeItems();

    std::vector<std::unique_ptr<IWebItem>> items;
    SResearchTarget active;
};

// Finds items through a web's index.
class findWebItem : public SWebItemSearch {
public:
    explicit findWebItem(const IWeb& owner) : web(owner) {}
    IWebItem* find(const IWebItemDesc* technology) const override { return web.getItem(technology); }

private:
    const IWeb& web;
};

// Items ordered by their technology's id (ids are unique): the same order in every process.
bool sortWebItems(const std::unique_ptr<IWebItem>& a, const std::unique_ptr<IWebItem>& b);

// The web a new empire gets in this process.
std::unique_ptr<IWeb> createResearchWeb();

} // namespace research
