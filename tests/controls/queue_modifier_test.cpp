// The queue modifier key from the key bindings' Shift to the orders library: answered by the galaxy view settings,
// read by the renderer's selection for the orders.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "controls/internal/galaxy_view_settings.h"
#include "orders/order_selection.h"
#include "render/galaxy_view_link.h"
#include "render/view/selection.h"

namespace {

TEST(QueueModifier, TheKeyBindingsShiftReachesTheOrders)
{
    GalaxyViewLink* viewBefore = galaxyViewLink.get();
    OrderSelection* selectionBefore = orderSelection.get();
    appState.shiftDown = true;
    EXPECT_FALSE(orderSelection->queueModifierHeld()) << "nothing installed: not held";
    installGalaxyViewSettings();
    installOrderSelection();

    for (bool held : {true, false, true, false}) {
        appState.shiftDown = held;
        EXPECT_EQ(orderSelection->queueModifierHeld(), held);
    }
    appState.controlDown = appState.altDown = true;
    EXPECT_FALSE(orderSelection->queueModifierHeld()) << "Shift alone is the queue key";

    appState.shiftDown = appState.controlDown = appState.altDown = false;
    orderSelection.install(selectionBefore);
    galaxyViewLink.install(viewBefore);
}

}
