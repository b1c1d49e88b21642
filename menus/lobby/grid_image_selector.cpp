// A grid of images with one selected cell.
#include "menus/lobby/internal/grid_image_selector.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>

#include "app/gui_event_type.h"
#include "gui/IGUIPageScrollBar.h"
#include "render/render_state.h"

using namespace irr;

namespace {

// Pixels kept free along the bottom edge while the bar shows. Both updateScrollBar and draw
// subtract it, so the bar's range is computed for the same columns that are drawn.
constexpr int barHeight = 16;

}

GridImageSelector::GridImageSelector(s32 id, gui::IGUIElement* parent, const core::recti& rectangle)
    : IGUIElement(gui::EGUIET_ELEMENT, renderState.device.gui,
                  parent ? parent : renderState.device.gui->getRootGUIElement(), id, rectangle)
{
    const int w = rectangle.getWidth(), h = rectangle.getHeight();
    scrollBar = gui::addPageScrollBar(renderState.device.gui, true, {0, h - barHeight, w, h}, this, id);
    // The bar's visibility doubles as the "scrolled" flag: cellAt, draw and the mouse wheel use
    // its position only while it shows.
    scrollBar->setVisible(false);
}

void GridImageSelector::updateScrollBar()
{
    const int w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
    const int rowStep = cellHeight + spacingY, columnStep = cellWidth + spacingX;
    const int n = int(images.size());
    // Steps of 0, as with unset sizes, would divide by zero, so they hide the bar first. In a 100
    // x 100 selector, 30 x 26 cells with spacing 4 give 96 / 34 = 2 columns of 96 / 30 = 3 rows: 6
    // images fit.
    if (rowStep <= 0 || columnStep <= 0 ||
        ((w - spacingX) / columnStep) * ((h - spacingY) / rowStep) >= n) {
        scrollBar->setVisible(false);
        return;
    }
    // With a seventh image there, the bar leaves (100 - 4 - 16) / 30 = 2 rows, hence 4 columns, 4
    // * 34 + 4 = 140 pixels and a range of 40. At least 1 row keeps the next division valid.
    const int rows = std::max(1, (h - spacingY - barHeight) / rowStep);
    const int columns = (n + rows - 1) / rows;
    const int total = columnStep * columns + spacingX;
    scrollBar->setMax(total - w);
    scrollBar->setPageSize(w);
    scrollBar->setVisible(true);
}

int GridImageSelector::cellAt(int x, int y) const
{
    const int w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
    const int rowStep = cellHeight + spacingY, columnStep = cellWidth + spacingX;
    // These bounds concern the visible area, so they are tested before the scroll offset is added.
    if (x < spacingX || y < spacingY || y > h || x > w || rowStep <= 0 || columnStep <= 0)
        return -1;
    if (scrollBar->isVisible())
        x += scrollBar->getPos();
    const int row = (y - spacingY) / rowStep, column = (x - spacingX) / columnStep;
    // The division assigns a gap to the cell before it. At width 30 and spacing 4, offset 30 still
    // counts as the cell, 31 to 33 as the gap.
    if (y - spacingY - row * rowStep > cellHeight || x - spacingX - column * columnStep > cellWidth)
        return -1;
    if (row >= h / rowStep)
        return -1;
    return row + column * ((h - spacingY) / rowStep);
}

int GridImageSelector::cellAtEvent(int absoluteX, int absoluteY) const
{
    const int c = cellAt(absoluteX - AbsoluteRect.UpperLeftCorner.X, absoluteY - AbsoluteRect.UpperLeftCorner.Y);
    // The last column may have places without an image; a hit there becomes -1 too.
    return c < int(images.size()) ? c : -1;
}

bool GridImageSelector::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const SEvent::SMouseInput& mouse = event.MouseInput;
        switch (mouse.Event) {
        case EMIE_MOUSE_MOVED:
            hovered = cellAtEvent(mouse.X, mouse.Y);
            if (hovered >= 0)
                return true;
            break;
        case EMIE_LMOUSE_PRESSED_DOWN: return true;
        case EMIE_LMOUSE_LEFT_UP: {
            const int c = cellAtEvent(mouse.X, mouse.Y);
            // A click beside the cells keeps the selection.
            if (c >= 0)
                selected = allowDeselect && c == selected ? -1 : c;
            return true;
        }
        case EMIE_MOUSE_WHEEL:
            if (scrollBar->isVisible())
                scrollBar->setPos(scrollBar->getPos() - scrollBar->getSmallStep() * s32(mouse.Wheel));
            break;
        default: break;
        }
    } else if (event.EventType == EET_GUI_EVENT && toGUIEventType(event.GUIEvent.EventType) == GEVT_Mouse_Left) {
        // No further move arrives once the mouse is gone, so the highlight would otherwise stay.
        hovered = -1;
    }
    return IGUIElement::OnEvent(event);
}

void GridImageSelector::drawCell(int index, const core::recti& cell)
{
    video::IVideoDriver* driver = renderState.device.driver;
    // The highlights go beneath the image and add up when the selected cell is hovered; a null
    // image still shows them.
    if (index == selected)
        driver->draw2DRectangle(video::SColor(0x20FFFFFF), cell, &AbsoluteClippingRect);
    if (index == hovered)
        driver->draw2DRectangle(video::SColor(0x10FFFFFF), cell, &AbsoluteClippingRect);
    video::ITexture* image = images[size_t(index)];
    if (!image)
        return;
    const core::dimension2du size = image->getOriginalSize();
    const video::SColor corners[4] = {tint, tint, tint, tint};
    driver->draw2DImage(image, cell, core::recti(0, 0, s32(size.Width), s32(size.Height)), &AbsoluteClippingRect,
                        corners, true);
}

void GridImageSelector::draw()
{
    if (!isVisible())
        return;
    const int x1 = AbsoluteRect.UpperLeftCorner.X, y1 = AbsoluteRect.UpperLeftCorner.Y;
    const bool scrolled = scrollBar->isVisible();
    const int depth = RelativeRect.getHeight() - (scrolled ? barHeight : 0);
    const int rowStep = cellHeight + spacingY, columnStep = cellWidth + spacingX;
    int x = x1 + spacingX - (scrolled ? scrollBar->getPos() : 0), y = y1 + spacingY;
    for (size_t i = 0; i < images.size() && rowStep > 0; ++i) {
        if (x > AbsoluteClippingRect.LowerRightCorner.X)
            break;
        // Columns scrolled out to the left are skipped, but their positions are still counted.
        if (x + cellWidth >= x1)
            drawCell(int(i), {x, y, x + cellWidth, y + cellHeight});
        y += rowStep;
        // Wraps when another full row would pass the depth. Testing after the draw gives each
        // column at least one cell, like the minimum in updateScrollBar.
        if (y1 + depth < y + rowStep) {
            x += columnStep;
            y = y1 + spacingY;
        }
    }
    // Children come last, so the bar lies over the cells.
    IGUIElement::draw();
}
