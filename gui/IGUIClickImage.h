// An image element that can let mouse clicks through to what lies beneath it.
#pragma once
#include <irrlicht/IGUIImage.h>

namespace irr::gui {

class IGUIClickImage : public IGUIImage {
public:
    IGUIClickImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle)
        : IGUIImage(environment, parent, id, rectangle)
    {
    }
    //! True: the image is never the element under the mouse, so clicks go to what lies beneath.
    virtual void setClickThrough(bool through) = 0;
    virtual bool isClickThrough() const = 0;

    //! The element as one of these images, or null (the engine's own images report the same type).
    static IGUIClickImage* fromElement(IGUIElement* element);
};

//! Under `parent` (null: the root), owned by its parent (do not drop it). Shows the texture in white, unscaled,
//! without its alpha channel, and takes clicks.
IGUIClickImage* addClickImage(IGUIEnvironment* environment, const core::rect<s32>& rectangle, IGUIElement* parent,
                              s32 id);

}
