// A render group's node keeps its children as the scene engine's own nodes do while letting any of them go without a
// search: nodes move between two groups, leave, die and are cleared, and each list holds exactly its own.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <set>
#include <vector>

#include "render/objects/system_culling_node.h"
#include "tests/render/render_fixture.h"

using namespace irr;

namespace {

class CullingNode : public qvtest::RenderTest {
protected:
    static std::multiset<scene::ISceneNode*> childrenOf(const scene::ISceneNode* node)
    {
        std::multiset<scene::ISceneNode*> found;
        for (scene::ISceneNode* child : node->getChildren())
            found.insert(child);
        return found;
    }
};

TEST_F(CullingNode, ChildrenMoveLeaveAndClearWithoutLosingTheirPlaces)
{
    scene::ISceneManager* scene = device->getSceneManager();
    auto* a = new SystemCullingNode(scene, nullptr);
    auto* b = new SystemCullingNode(scene, nullptr);
    std::vector<scene::ISceneNode*> nodes;
    for (int i = 0; i < 8; ++i)
        nodes.push_back(scene->addEmptySceneNode(a));
    std::multiset<scene::ISceneNode*> inA(nodes.begin(), nodes.end()), inB;

    struct Step {
        const char* what;
        int node;
        int to; // 0: group a, 1: group b, 2: the scene's root, 3: removed from the scene
    };
    const Step steps[] = {
        {"the middle one moves", 4, 1}, {"the last one moves", 7, 1}, {"the first one moves", 0, 1},
        {"one comes back", 4, 0},       {"again, to the end", 2, 0},  {"one leaves for the root", 5, 2},
        {"one is removed", 3, 3},       {"one of b is removed", 7, 3}, {"b's first goes to a", 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        scene::ISceneNode* node = nodes[size_t(s.node)];
        node->grab(); // kept for the test's bookkeeping even when removed from the scene
        (node->getParent() == a ? inA : inB).erase(node);
        if (s.to == 0) {
            node->setParent(a);
            inA.insert(node);
        } else if (s.to == 1) {
            node->setParent(b);
            inB.insert(node);
        } else if (s.to == 2) {
            node->setParent(scene->getRootSceneNode());
        } else {
            node->remove();
        }
        EXPECT_EQ(childrenOf(a), inA);
        EXPECT_EQ(childrenOf(b), inB);
        for (scene::ISceneNode* child : a->getChildren())
            EXPECT_EQ(child->getParent(), a);
        node->drop();
    }
    scene::ISceneNode* stranger = scene->addEmptySceneNode();
    EXPECT_FALSE(a->removeChild(stranger)) << "not a child";
    EXPECT_EQ(stranger->getParent(), scene->getRootSceneNode());
    a->removeAll();
    EXPECT_TRUE(a->getChildren().empty());
    scene::ISceneNode* late = scene->addEmptySceneNode(a);
    EXPECT_TRUE(a->removeChild(late)) << "places kept after a clear";
    EXPECT_TRUE(a->getChildren().empty());
    a->drop();
    b->drop();
}

} // namespace
