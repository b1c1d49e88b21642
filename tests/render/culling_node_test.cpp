// A render group's node keeps its children as the scene engine's own nodes do while letting any of them go without a
// search: nodes move between two groups, leave, die and are cleared, and each list holds exactly its own.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <functional>
#include <set>
#include <string>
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

namespace {

// The frame walks only the shown children of ours (and every engine node, which does not say when it hides), and
// the walk follows them as they hide, show, move and leave.
TEST_F(CullingNode, TheFrameWalksOnlyShownChildren)
{
    scene::ISceneManager* scene = device->getSceneManager();
    auto* a = new SystemCullingNode(scene, nullptr);
    auto* b = new SystemCullingNode(scene, nullptr);
    std::vector<scene::ISceneNode*> ours;
    for (int i = 0; i < 4; ++i) {
        ours.push_back(new SystemCullingNode(scene, a));
        ours.back()->drop(); // the parent holds it
    }
    scene::ISceneNode* engine = scene->addEmptySceneNode(a);
    auto walked = [](const SystemCullingNode* node) {
        const auto& list = node->walkedChildren();
        return std::multiset<scene::ISceneNode*>(list.begin(), list.end());
    };
    const struct {
        const char* what;
        std::function<void()> step;
        std::multiset<scene::ISceneNode*> inA, inB;
    } steps[] = {
        {"all shown", [] {}, {ours[0], ours[1], ours[2], ours[3], engine}, {}},
        {"one hides", [&] { ours[1]->setVisible(false); }, {ours[0], ours[2], ours[3], engine}, {}},
        {"hidden again: no change", [&] { ours[1]->setVisible(false); }, {ours[0], ours[2], ours[3], engine}, {}},
        {"an engine node hides", [&] { engine->setVisible(false); }, {ours[0], ours[2], ours[3], engine}, {}},
        {"the last walked one hides", [&] { ours[3]->setVisible(false); }, {ours[0], ours[2], engine}, {}},
        {"a hidden one moves", [&] { ours[1]->setParent(b); }, {ours[0], ours[2], engine}, {}},
        {"and shows there", [&] { ours[1]->setVisible(true); }, {ours[0], ours[2], engine}, {ours[1]}},
        {"a shown one moves", [&] { ours[0]->setParent(b); }, {ours[2], engine}, {ours[1], ours[0]}},
        {"one is removed", [&] { ours[2]->remove(); }, {engine}, {ours[1], ours[0]}},
        {"a hidden one shows", [&] { ours[3]->setVisible(true); }, {engine, ours[3]}, {ours[1], ours[0]}},
        {"cleared", [&] { a->removeAll(); }, {}, {ours[1], ours[0]}},
    };
    for (scene::ISceneNode* node : ours)
        node->grab(); // kept for the table even when removed
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(walked(a), s.inA);
        EXPECT_EQ(walked(b), s.inB);
    }
    for (scene::ISceneNode* node : ours)
        node->drop();
    a->drop();
    b->drop();
}

// A node that notes the frame steps reaching it.
class ProbeNode : public scene::ISceneNode {
public:
    ProbeNode(scene::ISceneNode* parent, scene::ISceneManager* manager) : ISceneNode(parent, manager, -1) {}
    void OnAnimate(u32 timeMs) override
    {
        steps.push_back('a');
        animatedAt = timeMs;
        ISceneNode::OnAnimate(timeMs);
    }
    void OnRegisterSceneNode() override
    {
        steps.push_back('r');
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return box; }

    std::string steps;
    u32 animatedAt = 0;
    core::aabbox3df box{-1, -1, -1, 1, 1, 1};
};

// A system out of view costs its own test: its children are neither animated nor registered. In view, each shown
// child is animated once with the frame's time, then registered; a hidden engine node is skipped as the engine's own
// walk skips it.
TEST_F(CullingNode, ASystemOutOfViewIsNotWalked)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -100), core::vector3df(0, 0, 0));
    auto* system = new SystemCullingNode(scene, nullptr);
    system->setRadius(10);
    auto* shown = new ProbeNode(system, scene);
    auto* hidden = new ProbeNode(system, scene);
    hidden->setVisible(false);
    ASSERT_EQ(system->walkedChildren().size(), 2u) << "engine nodes stay in the walk while hidden";
    device->getTimer()->stop(); // the frame's time is the one set below
    const struct {
        const char* what;
        core::vector3df place;
        u32 timeMs;
        const char* steps;
    } frames[] = {
        {"in view", {0, 0, 0}, 1000, "ar"},
        {"behind the camera", {0, 0, -300}, 1040, ""},
        {"far beside the view", {6000, 0, 0}, 1080, ""},
        {"back in view", {0, 0, 50}, 1120, "ar"},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        shown->steps.clear();
        system->setPosition(f.place);
        device->getTimer()->setTime(f.timeMs);
        scene->drawAll();
        EXPECT_EQ(shown->steps, std::string(f.steps));
        if (*f.steps) {
            EXPECT_EQ(shown->animatedAt, f.timeMs);
        }
        EXPECT_EQ(hidden->steps, "");
    }
    shown->drop();
    hidden->drop();
    system->drop();
}

// A node of ours that writes the frame steps reaching it into a journal shared with its siblings, and may hide
// itself as it is animated (it then tells its parent, which stops walking it).
class JournalNode : public scene::ExtendedNode<scene::ISceneNode> {
public:
    JournalNode(scene::ISceneNode* parent, scene::ISceneManager* manager, char nodeName, std::string& shared)
        : ExtendedNode(parent, manager, -1), name(nodeName), journal(shared)
    {
    }
    void OnAnimate(u32 timeMs) override
    {
        journal += {name, 'a'};
        ISceneNode::OnAnimate(timeMs);
        if (hidesAsAnimated)
            setVisible(false);
    }
    void OnRegisterSceneNode() override
    {
        journal += {name, 'r'};
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return box; }

    bool hidesAsAnimated = false;

private:
    const char name;
    std::string& journal;
    core::aabbox3df box{-1, -1, -1, 1, 1, 1};
};

// The children are walked once per frame: each animated and registered at once, so that what it is made of is read
// while at hand. A child that hides as it is animated hands its place to the last one, which is walked there in the
// same frame, animated before it is registered (registered unanimated, it would be drawn where it stood last frame).
TEST_F(CullingNode, EachChildIsAnimatedThenRegisteredInOneWalk)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -100), core::vector3df(0, 0, 0));
    const struct {
        const char* what;
        int hides; // the child that hides as it is animated, or -1
        const char* journal;
        const char* next; // the frame after
    } cases[] = {
        {"all stay shown", -1, "0a0r1a1r2a2r", "0a0r1a1r2a2r"},
        {"the first hides", 0, "0a2a2r1a1r", "2a2r1a1r"},
        {"the middle one hides", 1, "0a0r1a2a2r", "0a0r2a2r"},
        {"the last one hides", 2, "0a0r1a1r2a", "0a0r1a1r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* system = new SystemCullingNode(scene, nullptr);
        system->setRadius(10);
        system->setSystemRadius(10);
        std::string journal;
        std::vector<JournalNode*> children;
        for (char name : {'0', '1', '2'}) {
            children.push_back(new JournalNode(system, scene, name, journal));
            children.back()->drop(); // the system holds it
        }
        if (c.hides >= 0)
            children[size_t(c.hides)]->hidesAsAnimated = true;
        scene->drawAll();
        EXPECT_EQ(journal, c.journal);
        journal.clear();
        scene->drawAll();
        EXPECT_EQ(journal, c.next);
        system->remove();
        system->drop();
    }
    camera->remove();
}

// The engine's own test compares the node's box with the bounds of the whole view, which take in much that lies
// beside it; a system's node also tests its children's reach against the view's side planes. Beside the view (yet
// within its bounds) a system's children are not walked; a node without a system radius keeps the engine's test.
TEST_F(CullingNode, ASystemBesideTheViewIsNotWalked)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -100), core::vector3df(0, 0, 0));
    camera->setFarValue(3000.f);
    const struct {
        const char* what;
        core::vector3df place;
        bool systemRadius;
        const char* steps;
    } cases[] = {
        {"ahead", {0, 0, 300}, true, "ar"},
        {"at the view's edge", {330, 0, 300}, true, "ar"},
        {"beside the view", {2500, 0, 300}, true, ""},
        {"beside the view, no system radius", {2500, 0, 300}, false, "ar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* system = new SystemCullingNode(scene, nullptr);
        system->setRadius(10);
        if (c.systemRadius)
            system->setSystemRadius(10);
        auto* probe = new ProbeNode(system, scene);
        system->setPosition(c.place);
        scene->drawAll();
        EXPECT_EQ(probe->steps, std::string(c.steps));
        probe->drop();
        system->remove();
        system->drop();
    }
    camera->remove();
}

} // namespace
