// The technologies of the game: one descriptor per technology, in load order, and an index by id.
#pragma once
#include <memory>
#include <string>

#include "empire/research/web_item_desc.h"

// Filled on the loader thread before a game runs and emptied at teardown (after every web is gone); no lock. The
// id index is sorted by the loader once a file is read (sortTechnologyIndex), so lookups from other threads only
// read.

// Registers a descriptor under its id; null, with nothing registered, when the id is taken. The id index stays
// unsorted until the next lookup by name or sortTechnologyIndex, so a file of many technologies loads in about
// linear time.
research::IWebItemDesc* addTechnology(std::unique_ptr<research::IWebItemDesc> technology);
// Sorts the id index. The loader thread, after each file.
void sortTechnologyIndex();
// The descriptor registered under exactly that id, or null.
research::IWebItemDesc* findTechnology(const std::wstring& id);
unsigned getTechnologyCount();
// The descriptor at that place of the load order, or null when the index is not below the count.
research::IWebItemDesc* getTechnology(unsigned index);
// The descriptor at that place of the id index (sorted by id: the order peers agree on), or null past the count.
research::IWebItemDesc* getTechnologyByName(unsigned index);
void clearTechnologies();
