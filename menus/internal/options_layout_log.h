// The options window's layout in the verbose log.
#pragma once

namespace irr::gui {
class IGUITabControl;
}

// Logs (at the information level) each tab's header span, the page's corner and the Keys page's rows.
void logOptionsLayout(const irr::gui::IGUITabControl* tabs);
