// An element without content of its own that lets its owner window draw the decoration beneath its children.
#pragma once
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIEnvironment.h>

#include "render/render_state.h"

// T has `void draw(const irr::core::recti& area, const irr::core::recti& clip)`. The owner outlives the drawer
// (it removes the drawer with its frame).
template <class T>
class CGUIDelegatedDrawer : public irr::gui::IGUIElement {
public:
    CGUIDelegatedDrawer(T* ownerWindow, irr::gui::IGUIElement* parent, irr::s32 id, const irr::core::recti& rectangle)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, renderState.device.gui,
                      parent ? parent : renderState.device.gui->getRootGUIElement(), id, rectangle),
          owner(ownerWindow)
    {
    }

    void draw() override
    {
        if (!isVisible())
            return;
        owner->draw(AbsoluteRect, AbsoluteClippingRect);
        IGUIElement::draw();
    }

    T* owner;
};
