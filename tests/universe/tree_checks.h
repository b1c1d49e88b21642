// Consistency checks over a whole object tree (child indices, link back-pointers, deep-space cell counts) and the end
// of a test that held objects past their death.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "tests/universe/universe_fixture.h"
#include "universe/deep_space.h"
#include "universe/galaxy.h"

namespace qvtest {

// The galaxy and everything below it, parents before children.
inline std::vector<generic_object*> treeOf(objGalaxy& g)
{
    std::vector<generic_object*> all{&g};
    for (size_t i = 0; i < all.size(); ++i)
        for (generic_object* child : all[i]->getChildren())
            all.push_back(child);
    return all;
}

// Every child knows its index; every link slot that points at an object is one that the object records (and no
// other); the cells count exactly the objects in deep space. Call with processing paused or stopped.
inline void expectConsistentTree(objGalaxy& g)
{
    const std::vector<generic_object*> all = treeOf(g);
    std::map<const generic_object*, std::set<std::pair<const generic_object*, int>>> pointing;
    for (generic_object* object : all) {
        const auto& children = object->getChildren();
        for (unsigned i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->getChildIndex(), i) << "child " << children[i]->getUID();
        for (int slot = 0; slot < 3; ++slot)
            if (generic_object* linked = object->getNeighbour(slot))
                pointing[linked].insert({object, slot});
    }
    for (generic_object* object : all) {
        std::set<std::pair<const generic_object*, int>> recorded;
        for (int i = 0; i < 3; ++i) {
            int slot = 0;
            if (const generic_object* holder = object->getLinkHolder(i, slot))
                recorded.insert({holder, slot});
        }
        EXPECT_EQ(recorded, pointing[object]) << "link holders of " << object->getUID();
    }
    size_t deepSpace = 0;
    for (generic_object* child : g.getChildren()) {
        if (child->getKind() == kindSystem)
            continue;
        ++deepSpace;
        EXPECT_NE(child->getDeepSpaceCell(), nullptr) << "deep-space object " << child->getUID();
    }
    EXPECT_EQ(g.deepSpace().objectCount(), deepSpace) << "the cells count every deep-space object once";
}

// Ends a test that kept its own reference on objects so as to read them after their death: the galaxy goes first,
// then those references, and no counting object may be left alive.
inline void killGalaxyThenRelease(objGalaxy*& galaxy, const std::vector<CountingObject*>& held)
{
    galaxy->kill(true);
    galaxy = nullptr;
    for (CountingObject* object : held)
        releaseObject(object);
    EXPECT_EQ(CountingObject::alive.load(), 0) << "an object outlived the galaxy and the test's references";
}

} // namespace qvtest
