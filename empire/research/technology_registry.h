// The technologies of the game: one descriptor per technology, in load order.
#pragma once
#include <memory>
#include <string>

namespace research {

// One technology as the data files define it.
class IWebItemDesc {
public:
    virtual ~IWebItemDesc() = default;
    virtual const std::wstring& getId() const = 0;
};

} // namespace research

// Filled on the loader thread before a game runs and emptied at teardown; no lock.
void addTechnology(std::unique_ptr<research::IWebItemDesc> technology);
unsigned getTechnologyCount();
// The descriptor at that place, or null when the index is not below the count.
research::IWebItemDesc* getTechnology(unsigned index);
void clearTechnologies();
