// What our own scene nodes add to the engine's: a counted user-settings object whose hook sees each freshly computed
// absolute transformation, a settable absolute transformation, and the node being drawn.
#pragma once
#include <irrlicht/IReferenceCounted.h>
#include <irrlicht/matrix4.h>

namespace irr::scene {

class ISceneNode;

// A node's user settings: the render state shaders read, or a hook that moves the node as it is placed. Counted: the
// node holds one reference while it is set.
class INodeUserSettings : public IReferenceCounted {
public:
    // Main thread, in the node's animation step: after the node's absolute transformation is computed from its
    // parent's, before its children are placed and before it is drawn. May change `absolute`.
    virtual void onAnimate(ISceneNode* node, core::matrix4& absolute) {}
    // Whether onAnimate may do anything: asked once as the settings are set on a node. Settings that never move their
    // node answer false, and their nodes are placed without calling them (each call would read the settings
    // object, a wait per node and frame).
    virtual bool placesNode() const { return true; }
};

// The extensions every node of ours offers. Main thread, or under the render lock.
class IExtendedSceneNode {
public:
    // Grabs the new settings and drops the old ones (null clears).
    virtual void setUserSettings(INodeUserSettings* settings) = 0;
    virtual INodeUserSettings* getUserSettings() const = 0;
    // Replaces the absolute transformation until the next time it is computed (a group placed by its own matrix).
    virtual void setAbsoluteTransformation(const core::matrix4& absolute) = 0;
    // A child of this node was shown or hidden (only children of ours tell). Main thread, or under the render lock.
    virtual void childVisibilityChanged(ISceneNode* child, bool shown) {}

protected:
    ~IExtendedSceneNode() = default;
};

// The extensions of `node`, or null for an engine node (a camera, a light).
IExtendedSceneNode* extendedNode(ISceneNode* node);
// The settings of `node`, or null.
INodeUserSettings* getNodeUserSettings(ISceneNode* node);
// The node whose render() is running, or null between nodes. Main thread: shader constants read it while drawing.
ISceneNode* nodeBeingDrawn();
void setNodeBeingDrawn(ISceneNode* node);

// Marks the node being drawn for the length of a render() call.
class DrawingNode {
public:
    explicit DrawingNode(ISceneNode* node) { setNodeBeingDrawn(node); }
    ~DrawingNode() { setNodeBeingDrawn(nullptr); }
    DrawingNode(const DrawingNode&) = delete;
    DrawingNode& operator=(const DrawingNode&) = delete;
};

// The extensions over any engine node class: `Base` derives ISceneNode.
template <class Base>
class ExtendedNode : public Base, public IExtendedSceneNode {
public:
    using Base::Base;
    ~ExtendedNode() override
    {
        if (settings)
            settings->drop();
    }

    void setUserSettings(INodeUserSettings* next) override
    {
        if (next)
            next->grab();
        if (settings)
            settings->drop();
        settings = next;
        settingsPlace = next && next->placesNode();
    }
    INodeUserSettings* getUserSettings() const override { return settings; }
    void setAbsoluteTransformation(const core::matrix4& absolute) override { this->AbsoluteTransformation = absolute; }

    // The parent hears of each change: a render group's node walks only its shown children.
    void setVisible(bool shown) override
    {
        if (shown == this->IsVisible)
            return;
        Base::setVisible(shown);
        if (IExtendedSceneNode* parent = this->Parent ? extendedNode(this->Parent) : nullptr)
            parent->childVisibilityChanged(this, shown);
    }

    // The engine's animation step computes the absolute transformation here, before the children: the hook runs
    // on every computation, so a moved node never shows one frame without it.
    // A node that is neither turned nor scaled (an icon, a group) is its parent's transformation moved: the product
    // with a translation, term by term as the engine's product, without the engine's six trigonometric calls. (No
    // node of ours replaces getRelativeTransformation; one that did would have to replace this as well.)
    void updateAbsolutePosition() override
    {
        const core::vector3df& turn = this->RelativeRotation;
        const core::vector3df& scale = this->RelativeScale;
        if (this->Parent && turn.X == 0 && turn.Y == 0 && turn.Z == 0 && scale.X == 1 && scale.Y == 1 &&
            scale.Z == 1) {
            const core::matrix4& p = this->Parent->getAbsoluteTransformation();
            const core::vector3df& t = this->RelativeTranslation;
            core::matrix4& a = this->AbsoluteTransformation;
            a = p;
            a[12] = p[0] * t.X + p[4] * t.Y + p[8] * t.Z + p[12];
            a[13] = p[1] * t.X + p[5] * t.Y + p[9] * t.Z + p[13];
            a[14] = p[2] * t.X + p[6] * t.Y + p[10] * t.Z + p[14];
            a[15] = p[3] * t.X + p[7] * t.Y + p[11] * t.Z + p[15];
        } else {
            Base::updateAbsolutePosition();
        }
        afterPlacing();
    }

protected:
    // The hook's turn, once the absolute transformation is computed.
    void afterPlacing()
    {
        if (settingsPlace)
            settings->onAnimate(this, this->AbsoluteTransformation);
    }

private:
    INodeUserSettings* settings = nullptr;
    bool settingsPlace = false; // the settings' answer to placesNode()
};

}
