// Technology descriptors: what the data files say about one technology (texts, formulas, links to other
// technologies, tags, lock names, level events and the subsystem definitions tied to its levels).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/formula.h"

class SubSystemDef;

namespace research {

class IWeb;
class IWebItem;
class IWebItemDesc;

// One link of a technology: the technologies it may lead to, each with a weight (the loader gives one end of
// weight 1). Ends are named by id and resolved only when a web draws the link.
struct SWebLinkDesc {
    struct SWebLinkEndDesc {
        std::wstring id;
        Formula cost;
    };
    std::vector<std::pair<SWebLinkEndDesc, float>> ends;
    uint8_t flags = 0;
};

// A subsystem definition that depends on a level of a technology. Owned by the descriptor that made it; the
// definition keeps a plain pointer to it as well.
struct SWebTieDesc {
    int32_t level = 0;
    const SubSystemDef* system = nullptr;
    IWebItemDesc* desc = nullptr;
};

// An action run when an empire's item reaches a level. Triggered by the thread of the empire update, under the
// empire's research lock.
class ILevelEvent {
public:
    virtual ~ILevelEvent() = default;
    virtual void trigger(IWeb& web, IWebItem& item, float level) = 0;
};

// Script type `WebItemDesc`. Shared by every empire; read-only once loading is done, except that the subsystem
// loader adds ties after the technologies are read.
class IWebItemDesc {
public:
    virtual ~IWebItemDesc() = default;
    virtual const std::wstring& getId() const = 0;
    virtual const std::wstring& getName() const = 0;
    virtual const std::wstring& getDescription() const = 0;
    virtual const std::wstring& getIcon() const = 0;
    virtual void getPosition(float& x, float& y) const = 0;
    // A new tie of the definition to `level`; the descriptor owns it.
    virtual SWebTieDesc* addTie(const SubSystemDef* system, int32_t level) = 0;
    // Null when the index is not below the tie count.
    virtual SWebTieDesc* getTie(uint32_t index) const = 0;
    virtual uint32_t getTieCount() const = 0;
    // Forgets every tie of that definition (one that is loaded anew declares its ties again).
    virtual void removeTiesOf(const SubSystemDef* system) = 0;
    virtual void getFormulas(const Formula*& cost, const Formula*& maxLevel, const Formula*& startLevel) const = 0;
    virtual uint32_t getLinkCount() const = 0;
    // No range check: the index must be below the link count.
    virtual const SWebLinkDesc& getLink(uint32_t index) const = 0;
    virtual SWebLinkDesc& getLink(uint32_t index) = 0;
    virtual bool hasTag(const std::wstring& tag) const = 0;
    // Adds each lock name of the technology to the item.
    virtual void addLocksTo(IWebItem& item) const = 0;
    virtual void addLevelEvent(float level, std::unique_ptr<ILevelEvent> event) = 0;
    // Runs, in registration order, the events registered at `level` (within 1e-6).
    virtual void fireLevelEvents(IWeb& web, IWebItem& item, float level) const = 0;
};

// The descriptor the technology files make.
class CWebItemDesc : public IWebItemDesc {
public:
    explicit CWebItemDesc(const std::wstring& technologyId);

    const std::wstring& getId() const override { return id; }
    const std::wstring& getName() const override { return name; }
    const std::wstring& getDescription() const override { return description; }
    const std::wstring& getIcon() const override { return icon; }
    void getPosition(float& x, float& y) const override
    {
        x = position[0];
        y = position[1];
    }
    SWebTieDesc* addTie(const SubSystemDef* system, int32_t level) override;
    SWebTieDesc* getTie(uint32_t index) const override;
    uint32_t getTieCount() const override { return uint32_t(ties.size()); }
    void removeTiesOf(const SubSystemDef* system) override;
    void getFormulas(const Formula*& cost, const Formula*& maxLevel, const Formula*& startLevel) const override;
    uint32_t getLinkCount() const override { return uint32_t(links.size()); }
    const SWebLinkDesc& getLink(uint32_t index) const override { return *links[index]; }
    SWebLinkDesc& getLink(uint32_t index) override { return *links[index]; }
    bool hasTag(const std::wstring& tag) const override;
    void addLocksTo(IWebItem& item) const override;
    void addLevelEvent(float level, std::unique_ptr<ILevelEvent> event) override;
    void fireLevelEvents(IWeb& web, IWebItem& item, float level) const override;

    std::wstring& idText() { return id; }
    std::wstring& nameText() { return name; }
    std::wstring& descriptionText() { return description; }
    std::wstring& iconText() { return icon; }
    void setPosition(float x, float y) { position[0] = x, position[1] = y; }
    void setFormulas(Formula cost, Formula maxLevel, Formula startLevel);
    void addTag(const std::wstring& tag);
    void addLock(const std::wstring& lock);
    bool hasLocks() const { return !locks.empty(); }
    SWebLinkDesc& addLink();
    const std::set<const std::wstring*>& lockNames() const { return locks; }
    size_t levelEventCount() const { return levelEvents.size(); }

private:
    std::wstring id, name, description, icon = L"res_no_icon";
    Formula costFormula, startLevelFormula, maxLevelFormula;
    std::vector<std::unique_ptr<SWebLinkDesc>> links;
    std::vector<std::unique_ptr<SWebTieDesc>> ties;
    std::set<const std::wstring*> locks; // interned
    std::set<const std::wstring*> tags;  // interned
    std::multimap<float, std::unique_ptr<ILevelEvent>> levelEvents;
    float position[2] = {0, 0};
};

} // namespace research
