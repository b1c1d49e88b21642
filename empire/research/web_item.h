// One technology's state in one empire's research web, as the level events and the research web see it.
#pragma once
#include <cstdint>
#include <string>

class empire;
class SaveFileReader;
class SaveFileWriter;

namespace research {

class IWebItem;
class IWebItemDesc;
struct SWebLinkDesc;

// One link of an item: paying its cost reveals (or feeds) the technology at its end.
struct SWebLink {
    const SWebLinkDesc* desc = nullptr; // null after a load
    IWebItem* end = nullptr;            // null: a dead end, or not drawn yet
    float paid = 0;
    float cost = 1.0f;
};

// How a web draws its links; read from the game settings when a web is prepared.
struct SLinkOptions {
    bool randomizeLinks = true;
    bool noDeadEnds = false;
    bool showAllTechs = false;
};

// Finds a web's item of a technology.
class SWebItemSearch {
public:
    virtual ~SWebItemSearch() = default;
    virtual IWebItem* find(const IWebItemDesc* technology) const = 0;
};

// Script type `WebItem`. Owned by its web; changed under the empire's research lock.
class IWebItem {
public:
    virtual ~IWebItem() = default;
    virtual const IWebItemDesc* getDescriptor() const = 0;
    virtual uint32_t getLinkCount() const = 0;
    // The index must be below the link count.
    virtual const SWebLink& getLink(uint32_t index) const = 0;
    virtual SWebLink& getLink(uint32_t index) = 0;
    // Draws every link's end and cost (the calling thread's generator).
    virtual void buildLinks(empire& owner, const SWebItemSearch& finder, const SLinkOptions& options) = 0;
    // Start level, maximum level and the cost of the next level, from the descriptor's formulas.
    virtual void initialise(empire& owner) = 0;
    virtual void getLevels(float& level, float& progress, float& cost, float& maxLevel) const = 0;
    // Outputs untouched when the index is not below the link count.
    virtual void getLinkLevels(uint32_t index, float& paid, float& cost) const = 0;
    // Null when the link has no end or the index is out of range.
    virtual IWebItem* getLinkEnd(uint32_t index) const = 0;
    // Where link descriptor `index` may lead, in descriptor order; null when out of range.
    virtual IWebItem* getPossibleLinkEnd(uint32_t index) const = 0;
    virtual void setPossibleLinkEnd(uint32_t index, IWebItem* end) = 0;
    virtual uint32_t getLockCount() const = 0;
    // Lock names are interned texts (the common-string table).
    virtual void removeLock(const std::wstring& lock) = 0;
    virtual void addLock(const std::wstring& lock) = 0;
    // Pays toward link `index`: 0 not complete (or no such link), 1 completed now (`end` gets its end, null for a
    // dead end), 2 it was paid already.
    virtual int payLink(float points, uint32_t index, IWebItem*& end) = 0;
    // True when at least one level was reached; each new level publishes itself, is costed and fires its events.
    virtual bool addPoints(float points, empire& owner) = 0;
    // Writes "Techs.<id>.Level" and "NextLevel" of the owner's formula variables.
    virtual void publishLevel(empire& owner) const = 0;
    virtual void save(SaveFileWriter& out) const = 0;
    // Throws SaveFileError 4 on a short read.
    virtual void load(SaveFileReader& in, const SWebItemSearch& finder) = 0;
};

} // namespace research
