// The options window's layout in the verbose log, so that a test driving the real window can find the tabs and
// the key rows, whose places depend on the font.
#include "menus/internal/options_layout_log.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUITabControl.h>
#include <irrlicht/IGUITable.h>

#include "foundation/log.h"
#include "menus/internal/key_page.h"
#include "render/render_state.h"

namespace {

void logTabs(const irr::gui::IGUITabControl* tabs)
{
    const irr::core::recti area = tabs->getAbsolutePosition();
    const int y = area.UpperLeftCorner.Y + tabs->getTabHeight() / 2;
    int current = -1, from = 0;
    for (int x = area.UpperLeftCorner.X; x <= area.LowerRightCorner.X; ++x) {
        const int tab = x < area.LowerRightCorner.X ? tabs->getTabAt(x, y) : -1;
        if (tab == current)
            continue;
        if (current >= 0)
            logInfo("Options tab %i: x %i to %i, y %i\n", current, from, x - 1, y);
        current = tab;
        from = x;
    }
    const irr::core::recti page = tabs->getTab(0)->getAbsolutePosition();
    logInfo("Options page at %i,%i\n", page.UpperLeftCorner.X, page.UpperLeftCorner.Y);
}

// The table's rows are as high as the skin font's letter with two pixels above and below, under a header row of
// the same height.
void logKeyRows(const irr::gui::IGUITabControl* tabs)
{
    irr::gui::IGUITab* keys = tabs->getTab(1);
    irr::gui::IGUISkin* skin = renderState.device.gui->getSkin();
    irr::gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
    if (!keys || keys->getChildren().empty() || !font)
        return;
    const auto* receiver = static_cast<const keyReceiver*>(*keys->getChildren().begin());
    const int rowHeight = int(font->getDimension(L"A").Height) + 4;
    const int top = receiver->table->getAbsolutePosition().UpperLeftCorner.Y + rowHeight;
    logInfo("Options key rows from y %i, %i high\n", top, rowHeight);
}

}

void logOptionsLayout(const irr::gui::IGUITabControl* tabs)
{
    logTabs(tabs);
    logKeyRows(tabs);
}
