// The scrollable panel: the children move by the bars' positions while the bars and the background stay put.
#pragma once
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"

namespace irr::gui {

class CGUIPanel : public IGUIPanel {
public:
    CGUIPanel(const core::recti& rectangle, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
              bool drawBackground, ScrollBarMode verticalMode, ScrollBarMode horizontalMode);
    ~CGUIPanel() override;

    bool OnEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void addChild(IGUIElement* child) override;
    void removeChild(IGUIElement* child) override;
    void draw() override;

    void fitChildren(bool clampWidths, bool clampHeights) override;
    void fitChildrenAuto() override;
    void updateScrollBars() override;
    void setOverrideColor(video::SColor colour) override;
    void clearOverrideColor() override { useOverrideColor = false; }
    core::recti getView() const override { return view; }
    IGUIPageScrollBar* getVerticalScrollBar() const override { return verticalBar; }
    IGUIPageScrollBar* getHorizontalScrollBar() const override { return horizontalBar; }

private:
    bool isBar(const IGUIElement* element) const { return element == verticalBar || element == horizontalBar; }
    void calculateView();
    void sizeBar(IGUIPageScrollBar& bar, s32 extent, s32 viewSide, ScrollBarMode mode);
    core::position2di scroll() const;

    IGUIPageScrollBar* verticalBar = nullptr;   // a child, with an extra reference of the panel's
    IGUIPageScrollBar* horizontalBar = nullptr; // the same
    ScrollBarMode verticalMode;
    ScrollBarMode horizontalMode;
    core::recti layoutRect; // where the panel lies in its parent before scrolling
    core::recti view;
    bool drawBackground;
    video::SColor overrideColor;
    bool useOverrideColor = false;
};

}
