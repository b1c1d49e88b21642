// The toolkit list box's hovered item: the program's own event, which the engine's GUI event kinds cannot hold.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/gui_event_type.h"
#include "gui/IGUIItemListBox.h"

namespace {

// A parent that keeps what reaches it of its children's events. The engine's GUI kind is read as the raw int the
// event holds: loading a number its enumeration lacks as the enumeration is the fault under test.
class EventRecorder : public irr::gui::IGUIElement {
public:
    EventRecorder(irr::gui::IGUIEnvironment* environment)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, environment->getRootGUIElement(), -1, {0, 0, 400, 400})
    {
    }
    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_GUI_EVENT) {
            int raw = 0;
            static_assert(sizeof raw == sizeof event.GUIEvent.EventType);
            std::memcpy(&raw, &event.GUIEvent.EventType, sizeof raw);
            rawEngineKinds.push_back(raw);
        }
        GUIEvent record;
        if (makeGuiEvent(event, record))
            heard.push_back(record);
        return false;
    }

    std::vector<int> rawEngineKinds;
    std::vector<GUIEvent> heard;
};

TEST(ItemListBox, TheHoveredItemArrivesAsTheProgramsOwnKindWithItsCaller)
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_TRUE(device);
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    auto* parent = new EventRecorder(gui);
    irr::gui::IGUIItemListBox* list = irr::gui::addItemListBox(gui, {10, 10, 210, 110}, parent, 5, true);
    list->addItem(L"first");
    list->addItem(L"second");

    irr::SEvent move{};
    move.EventType = irr::EET_MOUSE_INPUT_EVENT;
    move.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    move.MouseInput.X = 50;
    move.MouseInput.Y = 12;
    gui->postEventFromUser(move);
    ASSERT_EQ(list->getHovered(), 0);

    for (const int raw : parent->rawEngineKinds)
        EXPECT_LT(raw, int(irr::gui::EGET_COUNT)) << "an engine GUI event holds a kind the engine does not have";
    // The engine's own hover of the element (GEVT_Mouse_Over) comes along; the item's hover comes once.
    const auto hovers = std::count_if(parent->heard.begin(), parent->heard.end(), [&](const GUIEvent& e) {
        return e.EventType == GEVT_Listbox_Hovered && e.Caller == list && !e.Element;
    });
    EXPECT_EQ(hovers, 1);
    parent->drop();
    device->drop();
}

} // namespace
