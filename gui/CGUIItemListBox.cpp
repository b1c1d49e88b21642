// The toolkit's list box: items drawn in rows of the skin's font, a page scroll bar when they do not fit, selection
// by mouse and keys, per-item ids and colours, and the hovered item.
#include "gui/internal/CGUIItemListBox.h"

#include <irrlicht/ICursorControl.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUISpriteBank.h>

#include <algorithm>
#include <unordered_set>

#include "gui/IGUIPageScrollBar.h"
#include "render/render_state.h"

namespace irr::gui {

namespace {

// Keeps the items with their icons, ids and colours, and maps between rows and screen through the
// item area and the scroll bar's position. Changes to the number of items or the row height go
// through layOut(), which fits the bar. Mouse and keys end in selectAt() or moveSelection(), which
// store the selection first and then report it to the parent. Hovering comes from mouse events or,
// without the focus, from the cursor position in OnPostRender(), and both meet in trackHover().
// This set lets fromElement recognise list boxes by address.
std::unordered_set<const IGUIElement*> liveListBoxes; // the GUI's owner thread, like every element

// An element's own flag says nothing about its parents, so the whole chain is checked up to the
// root.
bool shownOnScreen(const IGUIElement* element)
{
    for (; element; element = element->getParent())
        if (!element->isVisible())
            return false;
    return true;
}

EGUI_DEFAULT_COLOR defaultColourOf(EGUI_LISTBOX_COLOR kind)
{
    switch (kind) {
    case EGUI_LBC_TEXT_HIGHLIGHT: return EGDC_HIGH_LIGHT_TEXT;
    case EGUI_LBC_ICON: return EGDC_ICON;
    case EGUI_LBC_ICON_HIGHLIGHT: return EGDC_ICON_HIGH_LIGHT;
    // Plain text, and whatever has no case of its own, gets the button text colour.
    default: return EGDC_BUTTON_TEXT;
    }
}

} // namespace

IGUIItemListBox* IGUIItemListBox::fromElement(IGUIElement* element)
{
    // Only the address is looked up before the cast, so null or another kind of element gives
    // null.
    return liveListBoxes.count(element) ? static_cast<IGUIItemListBox*>(element) : nullptr;
}

IGUIItemListBox* addItemListBox(IGUIEnvironment* environment, const core::rect<s32>& rectangle, IGUIElement* parent,
                                s32 id, bool drawBackground)
{
    auto* box = new CGUIItemListBox(environment, parent ? parent : environment->getRootGUIElement(), id, rectangle,
                                    drawBackground);
    box->drop(); // the parent holds it
    return box;
}

CGUIItemListBox::CGUIItemListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 const core::rect<s32>& rectangle, bool background)
    : IGUIItemListBox(environment, parent, id, rectangle), drawBackground(background)
{
    setTabStop(true);
    // With -1 the engine picks the next free place in the tab order itself.
    setTabOrder(-1);
    // The rectangle is a placeholder; layOut() gives the bar its real place. Other methods use bar
    // without a null check, so it has to exist from here on.
    bar = addPageScrollBar(environment, false, core::recti(0, 0, 1, 1), this, -1);
    bar->setSubElement(true);
    // The tab key should stop at the list box, not at its bar.
    bar->setTabStop(false);
    bar->setVisible(false);
    liveListBoxes.insert(this);
}

CGUIItemListBox::~CGUIItemListBox()
{
    liveListBoxes.erase(this);
    if (sprites)
        sprites->drop();
}

// The pointer leads into the stored item and is good only until that item is changed, moved or
// removed.
const wchar_t* CGUIItemListBox::getListItem(u32 index) const
{
    return index < items.size() ? items[index].text.c_str() : nullptr;
}

u32 CGUIItemListBox::addItem(const wchar_t* text, s32 icon)
{
    Item item;
    // Null is stored as an empty text.
    item.text = text ? text : L"";
    item.icon = icon;
    items.push_back(std::move(item));
    layOut();
    return u32(items.size() - 1);
}

void CGUIItemListBox::removeItem(u32 index)
{
    if (index >= items.size())
        return;
    items.erase(items.begin() + index);
    const s32 removed = s32(index);
    // The selection stays with its item: with item 5 selected, removing item 2 makes it 4, and
    // removing item 5 itself leaves nothing selected. No event is sent.
    if (selected == removed)
        selected = -1;
    else if (selected > removed)
        --selected;
    // Hovering is merely kept in range here; the next mouse move finds the right item.
    if (hovered >= s32(items.size()))
        hovered = -1;
    layOut();
}

void CGUIItemListBox::clear()
{
    items.clear();
    selected = hovered = -1;
    layOut();
}

// Never zero, which getItemAt() and the page keys rely on when they divide by it.
s32 CGUIItemListBox::itemHeight() const
{
    if (fixedHeight > 0)
        return fixedHeight;
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    return font ? s32(font->getDimension(L"A").Height) + 4 : 16;
}

void CGUIItemListBox::setItemHeight(s32 height)
{
    // Zero or less returns to the height taken from the font.
    fixedHeight = height > 0 ? height : 0;
    layOut();
}

core::recti CGUIItemListBox::itemArea() const
{
    // One pixel on each side belongs to the border, and a visible bar takes its strip off the
    // right. The result is in screen coordinates.
    core::recti area = AbsoluteRect;
    area.UpperLeftCorner += core::position2di(1, 1);
    area.LowerRightCorner -= core::position2di(1, 1);
    if (bar->isVisible())
        area.LowerRightCorner.X = bar->getAbsolutePosition().UpperLeftCorner.X;
    return area;
}

// The bar shows when the rows are taller than the box; its range is what lies beyond one view.
void CGUIItemListBox::layOut()
{
    IGUISkin* skin = Environment->getSkin();
    const s32 thick = skin ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 16;
    // The 2 are the border lines at top and bottom; a box smaller than that has a view of 0.
    const s32 view = std::max(RelativeRect.getHeight() - 2, 0);
    const s32 content = s32(items.size()) * itemHeight();
    const s32 width = RelativeRect.getWidth();
    bar->setRelativePosition(core::recti(width - thick - 1, 1, width - 1, RelativeRect.getHeight() - 1));
    bar->setVisible(content > view);
    // Ten rows of 18 in a box 102 high make 180 of content in a view of 100, so the bar runs to
    // 80.
    bar->setMax(content - view);
    bar->setPageSize(view);
    bar->setSmallStep(itemHeight());
    bar->setLargeStep(std::max(view, 1));
}

s32 CGUIItemListBox::getItemAt(s32 x, s32 y) const
{
    const core::recti area = itemArea();
    if (!area.isPointInside(core::position2di(x, y)))
        return -1;
    // The position of a hidden bar may be left over from a longer list, so it does not count.
    const s32 scroll = bar->isVisible() ? bar->getPos() : 0;
    // With the area's top at 101, rows of 18 and a scroll of 20, y 150 gives (49 + 20) / 18, which
    // is row 3.
    const s32 index = (y - area.UpperLeftCorner.Y + scroll) / itemHeight();
    return index < s32(items.size()) ? index : -1;
}

s32 CGUIItemListBox::getIcon(u32 index) const { return index < items.size() ? items[index].icon : -1; }

void CGUIItemListBox::setSpriteBank(IGUISpriteBank* bank)
{
    // Grabbing first keeps the bank alive when the same one is set again.
    if (bank)
        bank->grab();
    if (sprites)
        sprites->drop();
    sprites = bank;
}

void CGUIItemListBox::setSelected(s32 index)
{
    // An index out of range clears the selection. Nothing is sent to the parent; that is left to
    // the mouse and key paths.
    selected = index >= 0 && index < s32(items.size()) ? index : -1;
    if (autoScroll && selected >= 0)
        scrollTo(selected);
}

void CGUIItemListBox::setSelected(const wchar_t* item)
{
    s32 found = -1;
    // The first item with this text wins; null or an unknown text clears the selection.
    for (std::size_t i = 0; item && i < items.size() && found < 0; ++i)
        if (items[i].text == item)
            found = s32(i);
    setSelected(found);
}

void CGUIItemListBox::setItemOverrideColor(u32 index, video::SColor colour)
{
    for (s32 kind = 0; kind < EGUI_LBC_COUNT; ++kind)
        setItemOverrideColor(index, EGUI_LISTBOX_COLOR(kind), colour);
}

void CGUIItemListBox::setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR kind, video::SColor colour)
{
    if (index >= items.size() || kind < 0 || kind >= EGUI_LBC_COUNT)
        return;
    // A flag of its own marks the override, so any colour value can be used, even 0.
    items[index].overridden[kind] = true;
    items[index].colours[kind] = colour;
}

void CGUIItemListBox::clearItemOverrideColor(u32 index)
{
    for (s32 kind = 0; kind < EGUI_LBC_COUNT; ++kind)
        clearItemOverrideColor(index, EGUI_LISTBOX_COLOR(kind));
}

void CGUIItemListBox::clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR kind)
{
    // The old colour stays in the item but is not read while the flag is off.
    if (index < items.size() && kind >= 0 && kind < EGUI_LBC_COUNT)
        items[index].overridden[kind] = false;
}

bool CGUIItemListBox::hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR kind) const
{
    return index < items.size() && kind >= 0 && kind < EGUI_LBC_COUNT && items[index].overridden[kind];
}

video::SColor CGUIItemListBox::getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR kind) const
{
    // A result of 0 can also be a real override; hasItemOverrideColor tells the two apart.
    return hasItemOverrideColor(index, kind) ? items[index].colours[kind] : video::SColor(0);
}

video::SColor CGUIItemListBox::getItemDefaultColor(EGUI_LISTBOX_COLOR kind) const
{
    IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getColor(defaultColourOf(kind)) : video::SColor(0xFFFFFFFF);
}

void CGUIItemListBox::setItem(u32 index, const wchar_t* text, s32 icon)
{
    if (index >= items.size())
        return;
    // Id and override colours stay with the row, and neither count nor height changes, so no
    // layOut() is needed.
    items[index].text = text ? text : L"";
    items[index].icon = icon;
}

s32 CGUIItemListBox::insertItem(u32 index, const wchar_t* text, s32 icon)
{
    Item item;
    item.text = text ? text : L"";
    item.icon = icon;
    // An index past the end appends, and the return value tells where the item really went.
    index = std::min<u32>(index, u32(items.size()));
    items.insert(items.begin() + index, std::move(item));
    // Keeps the same item selected: with 2 selected, inserting at 2 makes it 3. The cast matters,
    // as an unsigned comparison would treat -1 as larger than any index.
    if (selected >= s32(index))
        ++selected;
    layOut();
    return s32(index);
}

void CGUIItemListBox::swapItems(u32 first, u32 second)
{
    // The whole items change places, with ids and colours; selected is a row number and stays put.
    if (first < items.size() && second < items.size())
        std::swap(items[first], items[second]);
}

void CGUIItemListBox::setItemId(u32 index, u32 itemId)
{
    if (index < items.size())
        items[index].itemId = itemId;
}

// Moves just far enough to show the row. With rows of 18, a view of 90 and position 0, row 7 ends
// at 144, so the bar goes to 54 and the row becomes the last one in view.
void CGUIItemListBox::scrollTo(s32 index)
{
    if (!bar->isVisible())
        return;
    const s32 h = itemHeight();
    const s32 view = itemArea().getHeight();
    const s32 top = index * h;
    if (top < bar->getPos())
        bar->setPos(top);
    else if (top + h > bar->getPos() + view)
        bar->setPos(top + h - view);
}

void CGUIItemListBox::send(EGUI_EVENT_TYPE type)
{
    if (!Parent)
        return;
    SEvent event;
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = this;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = type;
    Parent->OnEvent(event);
}

// A release over an item selects it: a change, or the same item again.
void CGUIItemListBox::selectAt(s32 y)
{
    // Only the height decides: the left edge of the area stands in for x, since the caller has
    // already checked the point.
    const s32 index = getItemAt(itemArea().UpperLeftCorner.X, y);
    if (index < 0)
        return;
    const bool again = index == selected;
    // Stored before sending, so that a handler already finds the new selection.
    selected = index;
    send(again ? EGET_LISTBOX_SELECTED_AGAIN : EGET_LISTBOX_CHANGED);
}

void CGUIItemListBox::moveSelection(s32 by)
{
    if (items.empty())
        return;
    // With nothing selected, moving down starts before the first item and moving up after the
    // last: among ten items, -1 + 1 gives 0 and 10 - 1 gives 9.
    const s32 from = selected < 0 ? (by > 0 ? -1 : s32(items.size())) : selected;
    const s32 to = std::clamp(from + by, 0, s32(items.size()) - 1);
    // At either end the clamp leaves the selection where it is, and no event goes out.
    if (to == selected)
        return;
    setSelected(to);
    send(EGET_LISTBOX_CHANGED);
}

void CGUIItemListBox::trackHover(s32 x, s32 y)
{
    // In a hidden box no item counts as hovered, even with the cursor over its place.
    const s32 at = shownOnScreen(this) ? getItemAt(x, y) : -1;
    if (at == hovered)
        return;
    hovered = at;
    // Only entering an item is reported; leaving the items just resets hovered.
    if (at >= 0 && Parent) {
        // The engine has no kind for it: it goes up as the program's own event.
        ProgramGuiEvent event(this, GEVT_Listbox_Hovered);
        Parent->OnEvent(event);
    }
}

bool CGUIItemListBox::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    if (event.EventType == EET_GUI_EVENT) {
        // Nothing needs doing here, as draw() reads the bar's position each time.
        if (event.GUIEvent.Caller == bar && event.GUIEvent.EventType == EGET_SCROLL_BAR_CHANGED)
            return true;
        // A press whose release may now go elsewhere must not select anything later.
        if (event.GUIEvent.Caller == this && event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST)
            selecting = false;
    } else if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const SEvent::SMouseInput& mouse = event.MouseInput;
        const core::position2di at(mouse.X, mouse.Y);
        switch (mouse.Event) {
        case EMIE_MOUSE_MOVED: trackHover(mouse.X, mouse.Y); break;
        case EMIE_MOUSE_WHEEL:
            if (bar->isVisible()) {
                // One notch of the wheel is one row; a positive value scrolls towards the top.
                bar->setPos(bar->getPos() - s32(mouse.Wheel * float(itemHeight())));
                return true;
            }
            break;
        case EMIE_LMOUSE_PRESSED_DOWN:
            // With the focus here, events over the bar can arrive at the list box first, so they
            // are passed on.
            if (bar->isVisible() && bar->getAbsolutePosition().isPointInside(at))
                return bar->OnEvent(event);
            if (itemArea().isPointInside(at)) {
                Environment->setFocus(this);
                // A click needs both halves: a release selects only if the press was on the items
                // as well.
                selecting = true;
                return true;
            }
            break;
        case EMIE_LMOUSE_LEFT_UP:
            if (bar->isVisible() && bar->getAbsolutePosition().isPointInside(at))
                return bar->OnEvent(event);
            if (selecting) {
                selecting = false;
                // Letting go outside the items ends the click without selecting, which lets the
                // user change their mind.
                if (itemArea().isPointInside(at))
                    selectAt(mouse.Y);
                return true;
            }
            break;
        default: break;
        }
    } else if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown) {
        // Whole rows in view, so 100 pixels of 18 each give 5; at least 1, or the page keys would
        // do nothing in a very low box.
        const s32 page = std::max(itemArea().getHeight() / itemHeight(), 1);
        switch (event.KeyInput.Key) {
        case KEY_DOWN: moveSelection(1); return true;
        case KEY_UP: moveSelection(-1); return true;
        case KEY_NEXT: moveSelection(page); return true;
        case KEY_PRIOR: moveSelection(-page); return true;
        // A step as long as the list is cut by the clamp in moveSelection(), so it lands on the
        // first item, and with KEY_END on the last.
        case KEY_HOME: moveSelection(-s32(items.size())); return true;
        case KEY_END: moveSelection(s32(items.size())); return true;
        case KEY_RETURN:
            if (selected >= 0)
                send(EGET_LISTBOX_SELECTED_AGAIN);
            return true;
        default: break;
        }
    }
    return IGUIElement::OnEvent(event);
}

// Mouse moves reach only the focused element: while another has the focus, the cursor tells where the mouse is.
void CGUIItemListBox::OnPostRender(u32 timeMs)
{
    if (renderState.device.cursor && Environment->getFocus() != this) {
        const core::position2di at = renderState.device.cursor->getPosition();
        // The hovered item is looked up only when the cursor has moved since the last look.
        if (at != lastCursor) {
            lastCursor = at;
            trackHover(at.X, at.Y);
        }
    }
    IGUIElement::OnPostRender(timeMs);
}

void CGUIItemListBox::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    if (!skin)
        return;
    // The size, skin or font may have changed since the items did. It must come before itemArea(),
    // which depends on whether and where the bar is shown.
    layOut();
    if (drawBackground)
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect,
                               &AbsoluteClippingRect);
    core::recti clip = itemArea();
    // Rows cut by the edge must not paint over the border, the bar or anything outside the
    // parent's area.
    clip.clipAgainst(AbsoluteClippingRect);
    IGUIFont* font = skin->getFont(EGDF_DEFAULT);
    const s32 h = itemHeight();
    const core::recti area = itemArea();
    const s32 scroll = bar->isVisible() ? bar->getPos() : 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The reverse of getItemAt(): row 3 of height 18 with a scroll of 20 and the area's top at
        // 101 starts at 135.
        const s32 top = area.UpperLeftCorner.Y + s32(i) * h - scroll;
        const core::recti row(area.UpperLeftCorner.X, top, area.LowerRightCorner.X, top + h);
        if (!row.isRectCollided(clip))
            continue;
        const bool lit = s32(i) == selected;
        if (lit)
            skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), row, &clip);
        core::recti textRect = row;
        textRect.UpperLeftCorner.X += 3;
        const Item& item = items[i];
        if (sprites && item.icon >= 0) {
            const EGUI_LISTBOX_COLOR iconKind = lit ? EGUI_LBC_ICON_HIGHLIGHT : EGUI_LBC_ICON;
            // An item's own colour goes before the skin's, separately for selected and normal
            // rows.
            const video::SColor tint = item.overridden[iconKind] ? item.colours[iconKind] : getItemDefaultColor(iconKind);
            // The last argument centres the sprite on the given point, the middle of a square as
            // wide as the row is high; the text then starts after that square.
            sprites->draw2DSprite(u32(item.icon), core::position2di(row.UpperLeftCorner.X + h / 2, top + h / 2),
                                  &clip, tint, 0, 0, false, true);
            textRect.UpperLeftCorner.X += h;
        }
        if (font) {
            const EGUI_LISTBOX_COLOR kind = lit ? EGUI_LBC_TEXT_HIGHLIGHT : EGUI_LBC_TEXT;
            const video::SColor colour = item.overridden[kind] ? item.colours[kind] : getItemDefaultColor(kind);
            font->draw(item.text.c_str(), textRect, colour, false, true, &clip);
        }
    }
    IGUIElement::draw();
}

}
