// The bar and the zoom region.
#pragma once
#include "gui/IGUIBar.h"

namespace irr::gui {

// Declares a two-colour bar and a region with a bounded zoom, each behind an abstract interface of
// the toolkit. The bar's small setters only store a value, which the next draw can pick up.
class CGUIBar : public IGUIBar {
public:
    CGUIBar(const core::recti& rectangle, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
    void draw() override;
    void set(video::SColor fill, video::SColor empty, bool isHorizontal, f32 fraction) override;
    void setColors(video::SColor fill, video::SColor empty) override;
    void setColor(video::SColor colour) override;
    // Stored without a clamp: passing 1.5 leaves percent at 1.5.
    void setPct(f32 fraction) override { percent = fraction; }
    void setHoriz(bool isHorizontal) override { horizontal = isHorizontal; }
    u32 fills(BarFill (&out)[2]) const override;

private:

    video::SColor fillColor{0xFF00FF00};
    video::SColor emptyColor{0xFFFF0000};
    bool progressMode = true;
    bool horizontal = true;
    f32 percent = 0.5f;
};

class CGUIZoomRegion : public IGUIZoomRegion {
public:
    CGUIZoomRegion(const core::recti& rectangle, f32 minimum, f32 maximum, IGUIEnvironment* environment,
                   IGUIElement* parent, s32 id);
    bool OnEvent(const SEvent& event) override;
    void setZoom(f32 newZoom, const core::position2di& point) override;
    f32 getZoom() const override { return zoom; }

private:
    f32 zoom = 1.0f;
    // Neither limit has a default, unlike zoom, so the constructor has to set both.
    f32 minZoom;
    f32 maxZoom;
};

}
