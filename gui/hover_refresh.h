// The engine's hover (and the tooltip that goes with it) kept to elements that are on the screen.
#pragma once

namespace irr::gui {
class ICursorControl;
class IGUIEnvironment;
}

// The engine takes the element under the mouse again only when the mouse does something, and keeps the tooltip of
// the element it last took while that element is visible and has a parent. A window that hides or leaves the tree
// under a still mouse (closed by its own button, by Escape, by a script) would leave its element's tooltip on the
// screen. When the hovered element is no longer shown (it or an ancestor hidden, or cut off from the root), this
// lets the environment take the element under the cursor again, which takes the tooltip away. Main thread, before
// the GUI draws; while the hover is shown it costs a walk up the hovered element's ancestors (the cursor, which
// may be null, is not asked).
void refreshStaleHover(irr::gui::IGUIEnvironment* environment, irr::gui::ICursorControl* cursor);
