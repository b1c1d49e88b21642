// The toolkit's own scroll bar, with a page size. Its name must differ from every class of the engine library: that
// library exports its own classes' methods, and a method of ours with the same mangled name would take the place of
// the engine's in every scroll bar the engine makes (its getPos then read our layout).
#pragma once
#include "gui/IGUIPageScrollBar.h"

namespace irr::gui {

class CGUIPageScrollBar : public IGUIPageScrollBar {
public:
    CGUIPageScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                      const core::rect<s32>& rectangle);
    ~CGUIPageScrollBar() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    void setMax(s32 max) override;
    s32 getMax() const override { return maximum; }
    void setMin(s32 min) override;
    s32 getMin() const override { return minimum; }
    s32 getSmallStep() const override { return smallStep; }
    void setSmallStep(s32 step) override { smallStep = step > 0 ? step : 10; }
    s32 getLargeStep() const override { return largeStep; }
    void setLargeStep(s32 step) override { largeStep = step > 0 ? step : 50; }
    s32 getPos() const override { return position; }
    void setPos(s32 pos) override;
    void setPageSize(s32 size) override { pageSize = size > 0 ? size : 0; }
    s32 getPageSize() const override { return pageSize; }

private:
    struct Layout {
        core::recti decrease, increase, track, thumb;
    };
    Layout layout() const;
    s32 along(const core::position2di& p) const { return horizontal ? p.X : p.Y; }
    s32 positionAt(s32 pixel, const Layout& parts) const;
    void moveBy(s32 delta);
    void moveTo(s32 pos);
    bool onMouse(const SEvent::SMouseInput& mouse);

    bool horizontal;
    s32 minimum = 0, maximum = 100, position = 0;
    s32 smallStep = 10, largeStep = 50, pageSize = 0;
    bool dragging = false;
    s32 dragOffset = 0; // from the thumb's start to the pixel that was grabbed
};

}
