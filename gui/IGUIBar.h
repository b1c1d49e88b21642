// Bars for health, supply and progress, and a region that zooms its children about a point.
#pragma once
#include <irrlicht/IGUIElement.h>
#include <irrlicht/SColor.h>

namespace irr::gui {

// One rectangle fill of a bar: four corner colours (upper left, upper right, lower left, lower right).
struct BarFill {
    core::recti area;
    video::SColor corners[4];
};

//! A progress bar split at a fraction (fill colour, then empty colour), or a two-colour gradient.
class IGUIBar : public IGUIElement {
public:
    using IGUIElement::IGUIElement;
    //! Colours, direction and fraction at once; progress mode.
    virtual void set(video::SColor fill, video::SColor empty, bool horizontal, f32 percent) = 0;
    //! Progress mode.
    virtual void setColors(video::SColor fill, video::SColor empty) = 0;
    //! One plain colour: gradient mode with both ends alike.
    virtual void setColor(video::SColor colour) = 0;
    //! A fraction of 1; at or below 0 (or not a number) only the empty colour shows, at or above 1 only the fill
    //! colour.
    virtual void setPct(f32 percent) = 0;
    //! A vertical bar fills from the top down.
    virtual void setHoriz(bool horizontal) = 0;
    //! What `draw` fills, in order, over the absolute rectangle; returns how many (1 or 2).
    virtual u32 fills(BarFill (&out)[2]) const = 0;
};

//! Scales its children's rectangles about a point when the zoom changes: the wheel, the plus and minus keys, a call.
class IGUIZoomRegion : public IGUIElement {
public:
    using IGUIElement::IGUIElement;
    //! `zoom` is clamped to the region's range; `point` is in the region's own coordinates.
    virtual void setZoom(f32 zoom, const core::position2di& point) = 0;
    virtual f32 getZoom() const = 0;
};

//! Green over red, horizontal, half full. The parent (the root when null) owns it: do not drop it.
IGUIBar* addBar(IGUIEnvironment* environment, const core::recti& rectangle, IGUIElement* parent, s32 id);
//! Zoom 1 to start. The parent (the root when null) owns it: do not drop it.
IGUIZoomRegion* addZoomRegion(IGUIEnvironment* environment, const core::recti& rectangle, f32 minZoom, f32 maxZoom,
                              IGUIElement* parent, s32 id);

}
