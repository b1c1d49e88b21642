// A scroll bar that knows how much of the content one view shows (its page), so the thumb shows the view's share.
#pragma once
#include <irrlicht/IGUIScrollBar.h>

namespace irr::gui {

class IGUIPageScrollBar : public IGUIScrollBar {
public:
    IGUIPageScrollBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle)
        : IGUIScrollBar(environment, parent, id, rectangle)
    {
    }
    //! The part of the content one view shows, in the bar's units; 0 gives a thumb as long as the bar is thick.
    virtual void setPageSize(s32 size) = 0;
    virtual s32 getPageSize() const = 0;

    //! The element as one of these bars, or null (the engine's own scroll bars report the same type).
    static IGUIPageScrollBar* fromElement(IGUIElement* element);
};

//! A maximum below the minimum is kept as it is (it reads back) but the position stays at the minimum.
//! The parent owns the bar: do not drop it. Changes the player makes go to the parent as
//! EGET_SCROLL_BAR_CHANGED; setPos sends nothing.
IGUIPageScrollBar* addPageScrollBar(IGUIEnvironment* environment, bool horizontal, const core::rect<s32>& rectangle,
                                    IGUIElement* parent, s32 id);

}
