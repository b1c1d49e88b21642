// A panel that holds more than it shows and scrolls its children with two bars and the mouse wheel.
#pragma once
#include <irrlicht/IGUIElement.h>

namespace irr::gui {

class IGUIPageScrollBar;

// When a panel's scroll bar shows.
enum ScrollBarMode : s32 {
    SBM_Auto = 0,      // when the children reach beyond the view
    SBM_Invisible = 1, // never
    SBM_Visible = 2,   // always
};

class IGUIPanel : public IGUIElement {
public:
    using IGUIElement::IGUIElement;
    //! Pulls the children's right (bottom) edges in to the view's width (height) where asked, then sizes the bars.
    virtual void fitChildren(bool clampWidths, bool clampHeights) = 0;
    //! Clamps in each direction whose bar never shows.
    virtual void fitChildrenAuto() = 0;
    //! Shows, hides and sizes the bars for the children's extent; runs after a child is added or removed.
    virtual void updateScrollBars() = 0;
    //! The background colour instead of the skin's window colour (panels that draw a background).
    virtual void setOverrideColor(video::SColor colour) = 0;
    virtual void clearOverrideColor() = 0;
    //! The content area: the panel less its visible bars (and the background's border). Width and height count.
    virtual core::recti getView() const = 0;
    //! The panel's own bars; their positions are the scroll offsets.
    virtual IGUIPageScrollBar* getVerticalScrollBar() const = 0;
    virtual IGUIPageScrollBar* getHorizontalScrollBar() const = 0;
};

//! Both bars show until the first child is added or fitChildren runs. The parent (the root when null) owns the
//! panel: do not drop it.
IGUIPanel* addPanel(IGUIEnvironment* environment, const core::recti& rectangle, IGUIElement* parent, s32 id,
                    bool drawBackground, ScrollBarMode verticalMode, ScrollBarMode horizontalMode);

}
