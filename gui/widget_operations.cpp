// Sorting switch and row visibility of the engine table, text marking of the engine edit box.
#include "gui/widget_operations.h"

#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUIScrollBar.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUITable.h>

#include <algorithm>
#include <string>

namespace irr::gui {

namespace {

constexpr s32 sortableFlag = 1 << 30;

// The engine table's rows are as tall as the skin font's "A" with two pixels above and below; its header is one
// row tall, and its scroll bars are its children.
constexpr s32 cellPadding = 2;

s32 rowHeight(IGUISkin* skin)
{
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    return font ? s32(font->getDimension(L"A").Height) + 2 * cellPadding : 0;
}

struct TableBars {
    IGUIScrollBar* vertical = nullptr;
    IGUIScrollBar* horizontal = nullptr;
};

TableBars barsOf(IGUITable* table)
{
    TableBars bars;
    for (IGUIElement* child : table->getChildren()) {
        if (child->getType() != EGUIET_SCROLL_BAR)
            continue;
        const core::recti r = child->getRelativePosition();
        (r.getHeight() > r.getWidth() ? bars.vertical : bars.horizontal) = static_cast<IGUIScrollBar*>(child);
    }
    return bars;
}

void pressKey(IGUIEditBox* box, EKEY_CODE key, bool shift)
{
    SEvent event;
    event.EventType = EET_KEY_INPUT_EVENT;
    event.KeyInput.Char = 0;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = true;
    event.KeyInput.Shift = shift;
    event.KeyInput.Control = false;
    box->OnEvent(event);
}

} // namespace

void setTableSortable(IGUITable* table, bool sortable)
{
    const s32 flags = table->getDrawFlags();
    table->setDrawFlags(sortable ? flags | sortableFlag : flags & ~sortableFlag);
    for (s32 column = 0; column < table->getColumnCount(); ++column)
        applyTableSortability(table, u32(column));
}

bool isTableSortable(const IGUITable* table) { return (table->getDrawFlags() & sortableFlag) != 0; }

void applyTableSortability(IGUITable* table, u32 column)
{
    table->setColumnOrdering(column, isTableSortable(table) ? EGCO_FLIP_ASCENDING_DESCENDING : EGCO_NONE);
}

bool isTableRowVisible(IGUITable* table, u32 row, IGUISkin* skin)
{
    const s32 height = rowHeight(skin);
    if (row >= u32(table->getRowCount()) || height <= 0)
        return false;
    const TableBars bars = barsOf(table);
    const s32 scroll = bars.vertical && bars.vertical->isVisible() ? bars.vertical->getPos() : 0;
    s32 bottom = table->getRelativePosition().getHeight();
    if (bars.horizontal && bars.horizontal->isVisible())
        bottom = bars.horizontal->getRelativePosition().UpperLeftCorner.Y;
    const s32 top = height + s32(row) * height - scroll; // the header is one row
    return top + height > height && top < bottom;
}

void setEditBoxMarks(IGUIEditBox* box, u32 from, u32 to)
{
    const u32 length = u32(std::wstring(box->getText()).size());
    from = std::min(from, length);
    to = std::min(to, length);
    // Cursor to the start without a mark, on to `from`, then marking towards `to`.
    for (u32 i = 0; i < length; ++i)
        pressKey(box, KEY_LEFT, false);
    for (u32 i = 0; i < from; ++i)
        pressKey(box, KEY_RIGHT, false);
    for (u32 i = from; i < to; ++i)
        pressKey(box, KEY_RIGHT, true);
    for (u32 i = to; i < from; ++i)
        pressKey(box, KEY_LEFT, true);
}

}
