// One technology's state in one empire's research web, as the level events and the research web see it.
#pragma once
#include <cstdint>
#include <string>

namespace research {

class IWebItemDesc;

// Script type `WebItem`. Owned by its web; changed under the empire's research lock.
class IWebItem {
public:
    virtual ~IWebItem() = default;
    virtual const IWebItemDesc* getDescriptor() const = 0;
    virtual uint32_t getLinkCount() const = 0;
    // Outputs untouched when the index is not below the link count.
    virtual void getLinkLevels(uint32_t index, float& paid, float& cost) const = 0;
    virtual uint32_t getLockCount() const = 0;
    // Lock names are interned texts (the common-string table).
    virtual void removeLock(const std::wstring& lock) = 0;
    virtual void addLock(const std::wstring& lock) = 0;
    // Pays toward link `index`: 0 not complete (or no such link), 1 completed now (`end` gets its end, null for a
    // dead end), 2 it was paid already.
    virtual int payLink(float points, uint32_t index, IWebItem*& end) = 0;
};

} // namespace research
