// The script window's switches, its minimize and restore handling and the bottom row of minimized windows.
#include "gui/script_window.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "app/gui_event_type.h"
#include "gui/gui_callbacks.h"
#include "render/render_state.h"

namespace irr::gui {

namespace {

// Builds windows for scripts and handles dragging, resizing, hiding and minimizing them.
// makeScriptWindow binds the title buttons to the two callbacks at the end, and onWindowMinimize
// calls minimize or restore. Those two share the row list and the table of saved states. A
// window's index in the list is its slot on screen, so taking one out also shifts those behind it.
// The containers hold bare pointers, which is why the destructor clears a window from them.
constexpr s32 slotWidth = 150;

// What minimize overwrites on the window and restore puts back.
struct MinimizedWindowState {
    core::dimension2du minSize;
    core::recti rect;
};

// Main thread (the GUI's owner), like every element.
std::set<const ScriptWindow*> liveWindows;
// Order matters: the entry at index 2 stands at x = 300.
std::vector<IGUIWindow*> minimizedWindows;                      // no references
std::map<const IGUIWindow*, MinimizedWindowState> windowStates; // never emptied while the window lives

// Every window that followed slot `i` moves one slot left.
void closeGap(std::size_t i)
{
    // The entry is already erased, so index i is now the first follower: a window at x = 450 goes
    // to 300, its size unchanged.
    for (std::size_t k = i; k < minimizedWindows.size(); ++k) {
        IGUIWindow* w = minimizedWindows[k];
        const core::recti r = w->getRelativePosition();
        w->setRelativePosition(core::recti(r.UpperLeftCorner.X - slotWidth, r.UpperLeftCorner.Y,
                                           r.UpperLeftCorner.X - slotWidth + r.getWidth(),
                                           r.UpperLeftCorner.Y + r.getHeight()));
    }
}

// True if the window was in the row. For one that is not there it does nothing, so restore, remove
// and the destructor can call it without asking first.
bool leaveRow(const IGUIWindow* window)
{
    const auto at = std::find(minimizedWindows.begin(), minimizedWindows.end(), window);
    if (at == minimizedWindows.end())
        return false;
    const std::size_t i = std::size_t(at - minimizedWindows.begin());
    minimizedWindows.erase(at);
    closeGap(i);
    return true;
}

void titleButtonsToFront(IGUIWindow* w)
{
    for (IGUIButton* button : {w->getMaximizeButton(), w->getMinimizeButton(), w->getCloseButton()})
        if (button)
            w->bringToFront(button);
}

// A window that is no ScriptWindow gives 1 x 1, and restore then sets that as its minimum.
core::dimension2du minSizeOf(IGUIWindow* w)
{
    const ScriptWindow* own = ScriptWindow::fromElement(w);
    return own ? own->getMinSize() : core::dimension2du(1, 1);
}

void minimize(IGUIWindow* w, IGUIEnvironment* environment)
{
    if (!environment)
        return;
    // Saved before the next lines change both values.
    windowStates[w] = {minSizeOf(w), w->getRelativePosition()};
    // A larger minimum size would keep the window from shrinking to its slot.
    w->setMinSize({1, 1});
    if (IGUIButton* restore = w->getMaximizeButton())
        restore->setVisible(true);
    // With this button hidden, a click cannot put the window in the row a second time.
    if (IGUIButton* button = w->getMinimizeButton())
        button->setVisible(false);
    titleButtonsToFront(w);
    IGUISkin* skin = environment->getSkin();
    const s32 h = (skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15) + 6;
    video::IVideoDriver* driver = environment->getVideoDriver();
    const s32 screenHeight = driver ? s32(driver->getScreenSize().Height) : 0;
    // Taken before the push below: with two windows in the row, the third spans x = 300 to 449,
    // one pixel short of the next slot.
    const s32 x = slotWidth * s32(minimizedWindows.size());
    w->setRelativePosition(core::recti(x, screenHeight - h, x + slotWidth - 1, screenHeight));
    minimizedWindows.push_back(w);
}

void restore(IGUIWindow* w)
{
    const auto saved = windowStates.find(w);
    // Without a saved state the window keeps its place and only the buttons change. The entry
    // stays in the table until the next minimize overwrites it or the window dies.
    if (saved != windowStates.end()) {
        w->setMinSize(saved->second.minSize);
        w->setRelativePosition(saved->second.rect);
    }
    if (IGUIButton* button = w->getMaximizeButton())
        button->setVisible(false);
    if (IGUIButton* button = w->getMinimizeButton())
        button->setVisible(true);
    titleButtonsToFront(w);
    // The window is erased from the list before the gap closes, so the position just restored is
    // not shifted.
    leaveRow(w);
}

// The window leaves the row; its saved state goes with it (a later window may get the same address).
void forgetWindow(const IGUIWindow* window)
{
    leaveRow(window);
    windowStates.erase(window);
}

} // namespace

ScriptWindow::ScriptWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
    : CGUIPlainWindow(environment, parent, id, rectangle)
{
    liveWindows.insert(this);
}

ScriptWindow::~ScriptWindow()
{
    // A window can be destroyed without remove, for example along with its parent, so it leaves
    // the row here too.
    liveWindows.erase(this);
    forgetWindow(this);
}

ScriptWindow* ScriptWindow::fromElement(IGUIElement* element)
{
    // The cast pointer serves only as a search key until the set confirms it.
    auto* window = static_cast<ScriptWindow*>(element);
    return element && liveWindows.count(window) ? window : nullptr;
}

void ScriptWindow::remove()
{
    // Done first, because the base call may drop the last reference. The saved state stays until
    // the destructor.
    leaveRow(this);
    CGUIPlainWindow::remove();
}

void ScriptWindow::setResizable(bool on)
{
    resizable = on;
    // Ends a resize in progress, which would otherwise go on until the button is released.
    if (!on)
        resizing = false;
}

// Returns true when the event is used up. A press picks resizing or moving, moves carry it on, and
// the release ends it.
bool ScriptWindow::onMouse(const SEvent::SMouseInput& mouse)
{
    const core::vector2di at(mouse.X, mouse.Y);
    switch (mouse.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN: {
        const core::vector2di corner = AbsoluteRect.LowerRightCorner;
        // Tested before dragging, so the corner resizes even when the window can be dragged
        // anywhere. With the corner at x = 400, the grip starts at 391.
        if (resizable && at.X > corner.X - gripSize && at.Y > corner.Y - gripSize) {
            resizing = true;
        } else if (dragAnywhere && isDraggable() && AbsoluteRect.isPointInside(at)) {
            moving = true;
        } else {
            return false;
        }
        grabbedAt = at;
        if (Parent)
            Parent->bringToFront(this);
        return true;
    }
    case EMIE_LMOUSE_LEFT_UP:
        if (!resizing && !moving)
            return false;
        resizing = moving = false;
        return true;
    case EMIE_MOUSE_MOVED: {
        if (!resizing && !moving)
            return false;
        const core::vector2di by = at - grabbedAt;
        // The grab point follows the cursor, so each event adds only the step since the last one.
        grabbedAt = at;
        if (moving) {
            move(by);
            return true;
        }
        core::recti r = getRelativePosition();
        // The upper left corner stays put and the size stops at the minimum: 205 wide, moved by
        // -10 with a minimum of 200, gives 200.
        const s32 width = std::max(r.getWidth() + by.X, s32(MinSize.Width));
        const s32 height = std::max(r.getHeight() + by.Y, s32(MinSize.Height));
        r.LowerRightCorner = r.UpperLeftCorner + core::vector2di(width, height);
        setRelativePosition(r);
        return true;
    }
    default: return false;
    }
}

bool ScriptWindow::OnEvent(const SEvent& event)
{
    // The window's own drag comes first; what it uses never reaches the base class.
    if (isEnabled() && event.EventType == EET_MOUSE_INPUT_EVENT && onMouse(event.MouseInput))
        return true;
    // The release may go to another element once focus is lost, so the drag ends here. The base
    // class still gets the event.
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST
        && event.GUIEvent.Caller == this)
        resizing = moving = false;
    return CGUIPlainWindow::OnEvent(event);
}

ScriptWindow* makeScriptWindow(IGUIEnvironment* environment, const core::recti& rectangle, const wchar_t* title,
                               IGUIElement* parent, ScriptWindowIds ids, bool modal, bool close, bool minimize,
                               bool resize)
{
    IGUIElement* under = parent ? parent : environment->getRootGUIElement();
    if (modal) {
        // The engine's modal screen: a full-parent element that keeps the focus on its children.
        under = environment->addModalScreen(under);
    }
    auto* window = new ScriptWindow(environment, under, ids.window, rectangle);
    if (title)
        window->setText(title);
    IGUIButton* closeButton = window->getCloseButton();
    IGUIButton* restoreButton = window->getMaximizeButton();
    IGUIButton* minimizeButton = window->getMinimizeButton();
    if (close) {
        bindGuiCallbackFunction(ids.window, hideWindowOnClose);
    } else {
        closeButton->setVisible(false);
        // The restore button must move before the minimize block below, which copies its position.
        restoreButton->setRelativePosition(closeButton->getRelativePosition());
    }
    if (minimize) {
        // Both buttons share one id and so one callback, which tells them apart by the caller's
        // pointer.
        minimizeButton->setID(ids.buttons);
        restoreButton->setID(ids.buttons);
        minimizeButton->setVisible(true);
        bindGuiCallbackFunction(ids.buttons, onWindowMinimize);
        // The two buttons lie on the same spot, since minimize and restore show one and hide the
        // other.
        minimizeButton->setRelativePosition(restoreButton->getRelativePosition());
    }
    window->setResizable(resize);
    return window;
}

bool hideWindowOnClose(const GUIEvent& event)
{
    if (event.EventType != GEVT_Closed || !event.Caller || event.Caller->getType() != EGUIET_WINDOW)
        return false;
    event.Caller->setVisible(false);
    return true;
}

bool onWindowMinimize(const GUIEvent& event)
{
    if (event.EventType != GEVT_Clicked || !event.Caller)
        return false;
    // The caller is the button, so its parent is the window; the type is checked before the cast.
    IGUIElement* parent = event.Caller->getParent();
    if (!parent || parent->getType() != EGUIET_WINDOW)
        return false;
    auto* w = static_cast<IGUIWindow*>(parent);
    if (event.Caller == w->getMinimizeButton()) {
        ScriptWindow* own = ScriptWindow::fromElement(w);
        // A ScriptWindow brings its own environment; other windows use the device's.
        minimize(w, own ? own->environment() : renderState.device.gui);
        return true;
    }
    if (event.Caller == w->getMaximizeButton()) {
        restore(w);
        return true;
    }
    return false;
}

std::size_t minimizedWindowCount() { return minimizedWindows.size(); }

} // namespace irr::gui
