// The window scripts make: the plain skin-drawn window with a resizable switch and a drag-mode switch, and the
// row of minimized windows along the bottom of the screen that its minimize and restore buttons use.
#pragma once
#include <irrlicht/dimension2d.h>
#include <irrlicht/rect.h>

#include <cstddef>

#include "gui/skinned_elements.h"

struct GUIEvent;

namespace irr::gui {

class ScriptWindow : public CGUIPlainWindow {
public:
    // A null parent is the environment's root element.
    ScriptWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);
    ~ScriptWindow() override;

    bool OnEvent(const SEvent& event) override;
    void remove() override;

    // The user may resize the window by dragging its lower right corner (never below its minimum size).
    void setResizable(bool on);
    bool isResizable() const { return resizable; }
    // The window moves when dragged anywhere on it, not only by its title bar.
    void setWindowsDragMode(bool on) { dragAnywhere = on; }
    bool isWindowsDragMode() const { return dragAnywhere; }
    core::dimension2du getMinSize() const { return MinSize; }
    IGUIEnvironment* environment() const { return Environment; }

    // The element as a script window, or null (the live ones are kept in a set).
    static ScriptWindow* fromElement(IGUIElement* element);

    static constexpr s32 gripSize = 10; // the square in the lower right corner that resizes

private:
    bool onMouse(const SEvent::SMouseInput& mouse);

    bool resizable = false;
    bool dragAnywhere = false;
    bool resizing = false;
    bool moving = false;
    core::vector2di grabbedAt;
};

// A window as the script factory makes it: `close` binds its close button to `hideWindowOnClose` (else the
// close button goes and the restore button takes its place), `minimize` binds its minimize and restore buttons,
// under a second id, to `onWindowMinimize`. Returns the window with its construction reference.
struct ScriptWindowIds {
    s32 window;
    s32 buttons; // used only with `minimize`
};
ScriptWindow* makeScriptWindow(IGUIEnvironment* environment, const core::recti& rectangle, const wchar_t* title,
                               IGUIElement* parent, ScriptWindowIds ids, bool modal, bool close, bool minimize,
                               bool resize);

// GUI callbacks. A closed window is hidden (the close is consumed, so the window stays).
bool hideWindowOnClose(const GUIEvent& event);
// The minimize button moves the window into the bottom row (slot i at x = 150 i); restore puts it back where it was
// and closes the row's gap.
bool onWindowMinimize(const GUIEvent& event);

// How many windows the row holds (tests). A window that goes while in it leaves it and the gap closes.
std::size_t minimizedWindowCount();

} // namespace irr::gui
