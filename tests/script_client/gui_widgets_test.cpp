// The script faces of the engine's eleven widgets: every factory lands where it should with the next id, the
// methods reach the widget, every checked index is a script exception that changes nothing, and the toolkit's list
// box and the table answer synthetic mouse input.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <cstdio>
#include <string>

#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "gui/IGUIClickImage.h"
#include "gui/IGUIItemListBox.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/skinned_elements.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "tests/script_client/client_scripts_fixture.h"

using namespace AngelScript;
using irr::core::recti;
using irr::gui::IGUIElement;
using namespace irr::gui;

namespace {

// Helpers for finding a widget by id and for sending it mouse input at screen coordinates.
class ScriptWidgets : public qvtest::ClientScripts {
protected:
    // Searches below the root's children too, which the table needs, since it sits inside a
    // draggable frame.
    IGUIElement* byId(int id) { return gui->getRootGUIElement()->getElementFromId(id, true); }

    // Events enter through the environment, as real input does, so the element that gets them
    // follows from the coordinates and the focus and not from a direct call.
    void post(irr::EMOUSE_INPUT_EVENT type, int x, int y)
    {
        irr::SEvent event;
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = type;
        event.MouseInput.X = x;
        event.MouseInput.Y = y;
        // The event has no default values, so every mouse field is filled in; otherwise a widget
        // could read a random wheel or Shift state.
        event.MouseInput.Wheel = 0;
        event.MouseInput.Shift = event.MouseInput.Control = false;
        // The left button counts as held during the press and as released in every other event,
        // including the release itself.
        event.MouseInput.ButtonStates = type == irr::EMIE_LMOUSE_PRESSED_DOWN ? irr::EMBSM_LEFT : 0;
        gui->postEventFromUser(event);
    }
    // Press and release at one point without a move before them, so a test that counts hover
    // events gets none for the pointer arriving.
    void click(int x, int y)
    {
        post(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y);
        post(irr::EMIE_LMOUSE_LEFT_UP, x, y);
    }
    // The height of a row of the list box and the table: the skin font's "A" and the padding.
    int fontHeight() { return int(gui->getSkin()->getFont()->getDimension(L"A").Height); }
};

// One factory expression with the script type it gives and the type number the native widget must
// report.
struct FactoryCase {
    const char* type;
    const char* make; // an expression of the type, with a null parent
    irr::gui::EGUI_ELEMENT_TYPE reports;
};

// Each case builds a small module around one factory expression and then looks for the result on
// the native side.
TEST_F(ScriptWidgets, EveryFactoryWithANullParentPutsItsWidgetOnTheRootWithTheNextId)
{
    // Types with several factories appear once for each, such as the button with and without a
    // skin argument and the image by name and by texture. The skinned button must still report
    // itself as an ordinary one.
    const FactoryCase cases[] = {
        {"GuiButton", "GuiButton(recti(0, 0, 40, 20), \"b\", null)", EGUIET_BUTTON},
        {"GuiButton", "GuiButton(null, recti(0, 0, 40, 20), \"s\", null)", EGUIET_BUTTON},
        {"GuiCheckBox", "GuiCheckBox(true, recti(0, 0, 40, 20), null, null)", EGUIET_CHECK_BOX},
        {"GuiContextMenu", "GuiContextMenu(recti(0, 0, 40, 20), null)", EGUIET_CONTEXT_MENU},
        {"GuiEditBox", "GuiEditBox(recti(0, 0, 40, 20), \"e\", true, null)", EGUIET_EDIT_BOX},
        {"GuiListBox", "GuiListBox(recti(0, 0, 40, 20), true, null)", EGUIET_LIST_BOX},
        {"GuiComboBox", "GuiComboBox(recti(0, 0, 40, 20), null)", EGUIET_COMBO_BOX},
        {"GuiTable", "GuiTable(recti(0, 0, 40, 20), false, null)", EGUIET_TABLE},
        {"GuiSpinBox", "GuiSpinBox(recti(0, 0, 40, 20), \"3\", null)", EGUIET_SPIN_BOX},
        {"GuiStaticText", "GuiStaticText(recti(0, 0, 40, 20), null, true, false, false, null)", EGUIET_STATIC_TEXT},
        {"GuiImage", "GuiImage(pos2di(0, 0), \"none\", null)", EGUIET_IMAGE},
        {"GuiImage", "GuiImage(pos2di(0, 0), getMaterialTexture(\"none\"), null)", EGUIET_IMAGE},
        {"GuiScrollBar", "GuiScrollBar(recti(0, 0, 40, 20), true, null)", EGUIET_SCROLL_BAR},
    };
    for (const FactoryCase& c : cases) {
        // The script reserves an id just before the factory runs. A widget that gets the very next
        // id gives a gap of 1; a factory that reserved another one before its widget's would give
        // more.
        build(false, std::string("int before; ") + c.type + "@ made;\n"
                         "int make() { before = reserveGuiID(); @made = " + c.make + "; return made.getID(); }\n"
                         "int gap() { return made.getID() - before; }\n"
                         "int handleIsElement() { GuiElement@ e = made; return e is null ? 0 : 1; }\n");
        const int id = run(false, "make");
        // Without searching deeper, so a widget wrapped in some other element would not be found.
        IGUIElement* element = gui->getRootGUIElement()->getElementFromId(id, false);
        ASSERT_NE(element, nullptr) << c.make;
        EXPECT_EQ(element->getParent(), gui->getRootGUIElement()) << c.make;
        EXPECT_EQ(element->getType(), c.reports) << c.make;
        EXPECT_EQ(run(false, "gap"), 1) << c.make << ": the next id";
        EXPECT_EQ(run(false, "handleIsElement"), 1) << c.make;
    }
}

// Two buttons, one from each factory, take the same calls, and the native getters show which of
// them had an effect.
TEST_F(ScriptWidgets, ButtonsSkinsAppearancesAndSprites)
{
    // setAppearance comes in two forms. With a bool it switches the given flags on or off and
    // leaves the others alone; with two numbers the first holds the flags to set and the second
    // those to clear.
    build(false, R"(
        GuiButton@ plain;
        GuiButton@ skinned;
        int make() {
            @plain = GuiButton(recti(0, 0, 40, 20), "p", null);
            @skinned = GuiButton(null, recti(0, 30, 40, 50), "s", null);
            return plain.getID();
        }
        void skinBoth() { plain.setSkinnable(null); skinned.setSkinnable(null); }
        void appearance() {
            plain.setAppearance(true, BA_ScaleImage);
            plain.setAppearance(false, BA_Background | BA_UseAlpha);
        }
        void twoNumbers() { plain.setAppearance(BA_Background | BA_UseAlpha, BA_ScaleImage); }
        void badBank() { plain.setSprites("no_such_bank", 0, 1, 2); }
        void toggle() { plain.setToggleButton(true); plain.setPressed(true); }
        int pressed() { return plain.isPressed() ? 1 : 0; }
    )");
    const int id = run(false, "make");
    auto* plain = static_cast<IGUIButton*>(byId(id));
    IGUIElement* skinnedElement = byId(id + 1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(skinnedElement, nullptr);
    EXPECT_EQ(Skin::SkinnedButton::fromElement(plain), nullptr) << "the first factory makes the engine's button";
    // fromElement gives null for a button of another class, so it serves here both as the test and
    // as the cast.
    Skin::SkinnedButton* skinned = Skin::SkinnedButton::fromElement(skinnedElement);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->getSkin(), nullptr) << "a null skin draws no skin";
    EXPECT_STREQ(skinned->getText(), L"s");
    run(false, "skinBoth"); // the plain button ignores it

    run(false, "appearance");
    // The first call switched scaling on and the second switched border and alpha off. That
    // scaling is still on shows that the second call left the unnamed flag as it was.
    EXPECT_TRUE(plain->isScalingImage());
    EXPECT_FALSE(plain->isDrawingBorder());
    EXPECT_FALSE(plain->isAlphaChannelUsed());
    // Asks for the exact opposite of the state reached above, so all three values have to change
    // in a single call.
    run(false, "twoNumbers");
    EXPECT_TRUE(plain->isDrawingBorder());
    EXPECT_TRUE(plain->isAlphaChannelUsed());
    EXPECT_FALSE(plain->isScalingImage());

    // Emptied first, so the text found below can only come from this call.
    log.clear();
    run(false, "badBank");
    EXPECT_NE(log.text().find("Bad sprite bank name 'no_such_bank'"), std::string::npos) << log.text();

    run(false, "toggle");
    EXPECT_TRUE(plain->isPushButton());
    EXPECT_EQ(run(false, "pressed"), 1);
}

// Four widgets from one script, each checked for the one or two behaviours that its script methods
// add or change.
TEST_F(ScriptWidgets, EditBoxesStaticTextsImagesAndScrollBars)
{
    // The image's fallback and the comparison below need the loaded error material, and loading
    // follows the device globals. Both are undone at the end in reverse order.
    initDeviceGlobals(device);
    loadGraphicsResources(); // the error material
    build(false, R"(
        GuiEditBox@ edit;
        GuiStaticText@ text;
        GuiImage@ image;
        GuiScrollBar@ bar;
        int make() {
            @edit = GuiEditBox(recti(0, 0, 100, 20), "abcdef", true, null);
            @text = GuiStaticText(recti(0, 30, 100, 50), "x", false, false, false, null);
            @image = GuiImage(pos2di(210, 210), "no such material", null);
            @bar = GuiScrollBar(recti(0, 60, 20, 200), false, null);
            return edit.getID();
        }
        void singleLine() { edit.setMultiLine(false); }
        void mark() { edit.setMarkPos(1, 3); }
        void badFont() { text.setFont("no such font"); }
        void page() { bar.setMax(90); bar.setPageSize(30); bar.setPos(200); }
        int pos() { return bar.getPos(); }
    )");
    const int id = run(false, "make");
    // The four widgets were made one after another, so they have consecutive ids in the order of
    // the script's make.
    auto* edit = static_cast<IGUIEditBox*>(byId(id));
    auto* text = static_cast<IGUIStaticText*>(byId(id + 1));
    IGUIClickImage* image = IGUIClickImage::fromElement(byId(id + 2));
    IGUIPageScrollBar* bar = IGUIPageScrollBar::fromElement(byId(id + 3));
    ASSERT_TRUE(edit && text && image && bar);

    run(false, "singleLine");
    EXPECT_TRUE(edit->isMultiLineEnabled()) << "false picks centred text, still on several lines";

    // A marked stretch is what a typed character replaces.
    run(false, "mark");
    // A press of X with neither Shift nor Control. It goes straight to the box's OnEvent, so the
    // outcome does not depend on which element has the focus.
    irr::SEvent key;
    key.EventType = irr::EET_KEY_INPUT_EVENT;
    key.KeyInput = {L'X', irr::KEY_KEY_X, true, false, false};
    edit->OnEvent(key);
    // Positions 1 to 3 mark "bc" in "abcdef", with the end not included, so the typed letter
    // leaves a, X and def.
    EXPECT_STREQ(edit->getText(), L"aXdef");

    run(false, "badFont");
    EXPECT_EQ(text->getOverrideFont(), nullptr) << "a name without an entry changes nothing";

    // Checked for null here and on the next line, so that the comparison of the two textures
    // cannot succeed with two nulls.
    ASSERT_NE(errorMaterial(), nullptr);
    EXPECT_NE(image->getImage(), nullptr);
    EXPECT_EQ(image->getImage(), errorMaterial()->getTexture(0)) << "an unknown material shows the error texture";
    EXPECT_TRUE(image->isAlphaChannelUsed());

    run(false, "page");
    EXPECT_EQ(bar->getPageSize(), 30);
    // The script asked for 200 with a maximum of 90. The position stops at 90 and not at 60, so
    // the page size of 30 does not shorten the range.
    EXPECT_EQ(run(false, "pos"), 90) << "within the range";
    unloadGraphicsResources();
    initDeviceGlobals(nullptr);
}

// Asks the root which element lies at a point covered by both widgets, before the switch, with it
// on and with it off again.
TEST_F(ScriptWidgets, AClickThroughImageLetsTheMouseReachWhatLiesBeneath)
{
    // The image covers 210 to 260 in both directions and the button 200 to 300, so (235, 235) is
    // inside both. The image has to be made second to lie on top.
    build(false, R"(
        GuiButton@ under;
        GuiImage@ image;
        int make() {
            @under = GuiButton(recti(200, 200, 300, 300), null, null);
            @image = GuiImage(pos2di(210, 210), getMaterialTexture("none"), null);
            image.setScaleImage(true);
            image.setPosition(pos2di(210, 210));
            image.setSize(dim2di(50, 50));
            return under.getID();
        }
        void through(bool on) { image.setClickThrough(on); }
    )");
    const int id = run(false, "make");
    IGUIElement* under = byId(id);
    const irr::core::position2di middle(235, 235);
    EXPECT_EQ(gui->getRootGUIElement()->getElementFromPoint(middle), byId(id + 1));
    // through takes an argument, so it is run on a context of its own instead of by its name
    // alone.
    asIScriptFunction* through = scriptState.clientEngine->GetModule("gui")->GetFunctionByName("through");
    asIScriptContext* context = scriptState.clientEngine->CreateContext();
    // Turning it off again matters as much as turning it on: the image must get the mouse back.
    for (bool on : {true, false}) {
        // A context has to be prepared again before each execution, and arguments can be set only
        // after that. A script bool is passed as a byte.
        context->Prepare(through);
        context->SetArgByte(0, on);
        ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
        EXPECT_EQ(gui->getRootGUIElement()->getElementFromPoint(middle), on ? under : byId(id + 1)) << on;
    }
    context->Release();
}

// Two items, two combo entries, two menu items, a table of two columns and two rows: each checked method at the
// count and one past it.
const char* const indexedWidgets = R"(
    GuiListBox@ list;
    GuiComboBox@ combo;
    GuiContextMenu@ menu;
    GuiTable@ table;
    string@ got;
    int make() {
        @list = GuiListBox(recti(0, 0, 100, 100), true, null);
        list.addItem("a", 5); list.addItem("b", 6);
        @combo = GuiComboBox(recti(0, 110, 100, 130), null);
        combo.addItem("c"); combo.addItem("d");
        @menu = GuiContextMenu(recti(200, 0, 300, 100), null);
        menu.addItem("m", 1, true, false, false); menu.addItem("n", 2, true, false, false);
        @table = GuiTable(recti(0, 200, 300, 400), true, null);
        table.addColumn("x"); table.addColumn("y"); table.addRow(); table.addRow();
        table.setCellText(0, 0, "00"); table.setCellText(1, 1, "11");
        return menu.getID();
    }
    string state() {
        string s;
        for (uint i = 0; i < list.getItemCount(); ++i) s += list.getItem(i) + list.getItemID(i) + ",";
        s += "|";
        for (int i = 0; i < combo.getItemCount(); ++i) s += combo.getItem(i) + ",";
        s += "|" + table.getColCount() + "x" + table.getRowCount() + ":" + table.getCellText(0, 0)
            + table.getCellText(1, 1);
        return s;
    }
    int act() {
        @got = null;
        %s;
        return got is null ? 0 : 1;
    }
)";

// A statement to put into act of the module above, with the exception text it must raise.
struct IndexCase {
    const char* call;
    const char* exception; // "" when the index is in range
};

// For each case the module is built afresh, its state is read, the call is run, and the state is
// read again. A call that fails must have left everything as it was.
TEST_F(ScriptWidgets, EveryCheckedIndexRaisesItsExceptionAndChangesNothing)
{
    // The texts are compared word for word, so a mod author's message cannot change unnoticed.
    const char* const listText = "Accessed an out-of-range list box item";
    const char* const comboText = "Accessed an out-of-range combo box item";
    const char* const menuText = "Accessed an out-of-range menu item";
    const char* const cellText = "Accessed element outside of the table";
    const char* const columnText = "Accessed column not in table";
    const char* const rowText = "Accessed row not in table";
    // An index equal to the count catches a check written with > instead of >=. The -1 cases are
    // there for methods that take a signed index, where comparing with the count alone would let a
    // negative one through.
    const IndexCase cases[] = {
        {"list.removeItem(2)", listText},
        {"list.removeItem(3)", listText},
        {"@got = list.getItem(2)", listText},
        {"@got = list.getItem(3)", listText},
        {"list.getItemID(2)", listText},
        {"list.getItemID(3)", listText},
        {"list.setItemID(2, 9)", listText},
        {"list.setItemID(3, 9)", listText},
        {"list.setItem(2, \"z\")", listText},
        {"list.setItem(3, \"z\")", listText},
        {"list.setItemOverrideColor(2, Color(0xffff0000))", listText},
        {"list.setItemOverrideColor(3, Color(0xffff0000))", listText},
        {"list.clearItemOverrideColor(2)", listText},
        {"list.clearItemOverrideColor(3)", listText},
        {"@got = combo.getItem(2)", comboText},
        {"@got = combo.getItem(3)", comboText},
        {"@got = combo.getItem(-1)", comboText},
        {"combo.removeItem(2)", comboText},
        {"combo.removeItem(3)", comboText},
        {"menu.removeItem(2)", menuText},
        {"menu.removeItem(3)", menuText},
        {"menu.removeItem(-1)", menuText},
        {"menu.getSubMenu(2)", menuText},
        {"menu.getSubMenu(3)", menuText},
        {"table.setCellText(2, 0, \"z\")", cellText},
        {"table.setCellText(0, 2, \"z\")", cellText},
        {"table.setCellText(3, 3, \"z\")", cellText},
        {"table.setCellColor(2, 0, Color(0xffff0000))", cellText},
        {"table.setCellColor(0, 3, Color(0xffff0000))", cellText},
        {"@got = table.getCellText(2, 1)", cellText},
        {"@got = table.getCellText(1, 2)", cellText},
        {"table.setColWidth(2, 40)", columnText},
        {"table.setColWidth(3, 40)", columnText},
        {"table.addColumn(\"z\", 3)", columnText},
        {"table.addRow(3)", rowText},
        {"table.removeRow(2)", rowText},
        {"table.removeRow(3)", rowText},
        {"table.isRowVisible(2)", rowText},
        {"table.isRowVisible(3)", rowText},
        // In range: the insertions take the count itself, and the last index of each is there.
        {"table.addColumn(\"z\", 2)", ""},
        {"table.addRow(2)", ""},
        {"@got = list.getItem(1)", ""},
        {"@got = combo.getItem(1)", ""},
        {"menu.removeItem(1)", ""},
        {"@got = table.getCellText(1, 1)", ""},
    };
    // The set-up is repeated for every case, because the calls in range do change the widgets.
    for (const IndexCase& c : cases) {
        char code[4096];
        // The call takes the place of the single %s. The script template must therefore contain no
        // other percent sign, and the finished text has to fit the buffer.
        std::snprintf(code, sizeof code, indexedWidgets, c.call);
        build(false, code);
        const int menuId = run(false, "make");
        // state returns a string, while run hands back an int, so it needs its own context here.
        // It lists the items with their ids, the combo entries, and the table's size and two of
        // its cells.
        const std::string before = [&] {
            asIScriptFunction* state = scriptState.clientEngine->GetModule("gui")->GetFunctionByName("state");
            asIScriptContext* context = scriptState.clientEngine->CreateContext();
            context->Prepare(state);
            context->Execute();
            // The returned string object belongs to the context, so its text is copied out before
            // the context is released.
            std::string text = static_cast<ScriptString*>(context->GetReturnObject())->narrow();
            context->Release();
            return text;
        }();
        std::string thrown;
        // Passing a string collects the exception's text; it stays empty when the script ends
        // normally, which is what "" in a case asks for. The result is 1 if the call left a string
        // in got.
        const int gotString = run(false, "act", &thrown);
        EXPECT_EQ(thrown, c.exception) << c.call;
        // state says nothing about the menu, so its two items are counted on the native widget.
        const unsigned menuItems = static_cast<IGUIContextMenu*>(byId(menuId))->getItemCount();
        if (*c.exception) {
            // A fresh context runs state a second time, after the failed call.
            asIScriptFunction* state = scriptState.clientEngine->GetModule("gui")->GetFunctionByName("state");
            asIScriptContext* context = scriptState.clientEngine->CreateContext();
            context->Prepare(state);
            context->Execute();
            EXPECT_EQ(static_cast<ScriptString*>(context->GetReturnObject())->narrow(), before) << c.call;
            context->Release();
            EXPECT_EQ(menuItems, 2u) << c.call;
        } else {
            // Read from left to right: items a and b with ids 5 and 6, entries c and d, then 2
            // columns by 2 rows with the cells (0, 0) and (1, 1). This shows that the comparison
            // in the other branch rests on real content.
            EXPECT_EQ(before, "a5,b6,|c,d,|2x2:0011") << "the state reads as the set-up made it";
            // Calls that begin with @got must have delivered a string; the others leave the handle
            // null, which act reports as 0.
            EXPECT_EQ(gotString, std::string(c.call).find("@got") == 0 ? 1 : 0) << c.call;
        }
    }
}

// The script callback writes down each event as "type:index,", and a series of synthetic moves and
// clicks is compared with that record at the end.
TEST_F(ScriptWidgets, ListItemsKeepTheirIdsAndTheHoveredItemIsReported)
{
    // The callback notes the hovered item for a hover event and the selected one for the other
    // two. It returns false for every other event type without writing it down, so those do not
    // disturb the record.
    build(false, R"(
        GuiListBox@ list;
        string heard;
        bool onList(const GUIEvent@ e) {
            if (e.EventType != GEVT_Listbox_Hovered && e.EventType != GEVT_Listbox_Changed
                && e.EventType != GEVT_Listbox_Selected_Again)
                return false;
            GuiListBox@ caller = e.Caller;
            heard += "" + int(e.EventType) + ":" + (e.EventType == GEVT_Listbox_Hovered ? caller.getHovered()
                                                    : caller.getSelected()) + ",";
            return true;
        }
        int make() {
            @list = GuiListBox(recti(10, 10, 210, 110), true, null);
            list.addItem("first", 3);
            list.addItem("second");
            list.addItem("third", 7);
            bindGuiCallback(list, "onList");
            return list.getID();
        }
        int lastId() { return list.getItemID(list.getItemCount() - 1); }
        int secondId() { return list.getItemID(1); }
        string events() { string h = heard; heard = ""; return h; }
        int hovered() { return list.getHovered(); }
        int selectedId() { return list.getItemID(uint(list.getSelected())); }
    )");
    run(false, "make");
    EXPECT_EQ(run(false, "lastId"), 7);
    EXPECT_EQ(run(false, "secondId"), 0) << "an item added without an id has 0";

    // A row is the font's height plus 4 pixels of padding, so the test follows whatever font the
    // skin has.
    const int row = fontHeight() + 4;
    const int x = 50;
    // 11 is the list's top edge of 10 plus one pixel of frame; half a row more aims at the middle.
    // With rows of 14 pixels, item 1 would be hit at 11 + 14 + 7 = 32.
    const auto rowY = [&](int index) { return 11 + index * row + row / 2; };
    post(irr::EMIE_MOUSE_MOVED, x, rowY(1));
    post(irr::EMIE_MOUSE_MOVED, x, rowY(1) + 1); // the same item: no second event
    EXPECT_EQ(run(false, "hovered"), 1);
    post(irr::EMIE_MOUSE_MOVED, x, rowY(2));
    post(irr::EMIE_MOUSE_MOVED, x, 105); // below the last item: no item, no event
    EXPECT_EQ(run(false, "hovered"), -1);
    // The first click selects item 2 and the second finds it already selected, so they give two
    // different events for the same item.
    click(x, rowY(2)); // a press is no move: no hover event
    click(x, rowY(2));

    asIScriptFunction* events = scriptState.clientEngine->GetModule("gui")->GetFunctionByName("events");
    asIScriptContext* context = scriptState.clientEngine->CreateContext();
    context->Prepare(events);
    ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
    const std::string heard = static_cast<ScriptString*>(context->GetReturnObject())->narrow();
    context->Release();
    // The script wrote the event types as numbers, so the expected text is built from the native
    // enumeration. This also shows that the script's names have the same values.
    const std::string hover = std::to_string(int(GEVT_Listbox_Hovered));
    const std::string changed = std::to_string(int(GEVT_Listbox_Changed));
    const std::string again = std::to_string(int(GEVT_Listbox_Selected_Again));
    // Four entries in exactly this order. An additional hover event from the move inside item 1,
    // from the empty space or from the clicks would break the match.
    EXPECT_EQ(heard, hover + ":1," + hover + ":2," + changed + ":2," + again + ":2,");
    // The clicked row is the third item, whose id is 7, although its index is 2.
    EXPECT_EQ(run(false, "selectedId"), 7);
}

// The same table is built once sortable and once not, and gets the same two clicks on its header.
// The rows of the second one must keep the order in which they were added.
TEST_F(ScriptWidgets, ASortableTableSortsByTheClickedHeaderAndShowsWhichRowsAreVisible)
{
    // make creates the frame and the list on its first call and a new table on each. visible packs
    // one bit per row with the first row highest, so six visible rows of ten would read
    // 1111110000, or 1008.
    build(false, R"(
        GuiTable@ table;
        GuiListBox@ list;
        GuiDraggable@ frame;
        int make(bool sortable) {
            if (frame is null) {
                @frame = GuiDraggable(recti(0, 0, 400, 400), true, null);
                @list = GuiListBox(recti(250, 250, 350, 350), true, frame);
                list.addItem("x");
            }
            @table = GuiTable(recti(10, 10, 210, 110), true, frame);
            table.setSortable(sortable);
            table.addColumn("name");
            const string[] names = {"b", "c", "a", "e", "d", "f", "h", "g", "j", "i"};
            for (uint i = 0; i < names.length(); ++i) {
                table.addRow();
                table.setCellText(0, i, names[i]);
            }
            return table.getID();
        }
        string column() {
            string s;
            for (int i = 0; i < table.getRowCount(); ++i) s += table.getCellText(0, uint(i));
            return s;
        }
        int visible() {
            int v = 0;
            for (int i = 0; i < table.getRowCount(); ++i) v = v * 2 + (table.isRowVisible(uint(i)) ? 1 : 0);
            return v;
        }
    )");
    asIScriptModule* module = scriptState.clientEngine->GetModule("gui");
    // Joins the cells of the first column from top to bottom into one word, so the order of all
    // ten rows is compared at once.
    const auto columnText = [&] {
        asIScriptContext* context = scriptState.clientEngine->CreateContext();
        context->Prepare(module->GetFunctionByName("column"));
        context->Execute();
        std::string text = static_cast<ScriptString*>(context->GetReturnObject())->narrow();
        context->Release();
        return text;
    };
    for (bool sortable : {true, false}) {
        click(300, 300); // the focus is elsewhere, on a list box, when the header is clicked
        asIScriptContext* context = scriptState.clientEngine->CreateContext();
        context->Prepare(module->GetFunctionByName("make"));
        // make takes a bool and returns an int, so both go through the context: the argument as a
        // byte, the id as a 32-bit value that is converted back.
        context->SetArgByte(0, sortable);
        ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
        const int id = int(context->GetReturnDWord());
        context->Release();
        IGUIElement* table = byId(id);
        ASSERT_NE(table, nullptr);
        gui->drawAll(); // lays the table out

        // Ten rows in a view of 100 pixels: the first rows show, the last ones lie below.
        const int row = fontHeight() + 4;
        const int shown = run(false, "visible");
        // With ten rows the first one is bit 9, so the shift leaves just that bit; for the 1008 of
        // the example it gives 1, and the lowest bit gives 0.
        EXPECT_EQ(shown >> 9, 1) << "the first row is visible";
        EXPECT_EQ(shown & 1, 0) << "the last row is not";
        // Confirms what the visibility checks take for granted: ten rows and the header do not fit
        // into 100 pixels. A skin font too small for that would fail here.
        ASSERT_GT(row * 11, 100) << "the rows and the header are taller than the view";

        // Inside the header, away from the column's edge (where a press drags the edge).
        const int headerY = 10 + row / 2;
        // The table's left edge is at 10, so this is 9 pixels into the first column, and headerY
        // is half a row below the table's top.
        click(19, headerY);
        EXPECT_EQ(columnText(), sortable ? "abcdefghij" : "bcaedfhgji") << sortable;
        // A second click on the same header reverses the order in the sortable table and still
        // does nothing in the other.
        click(19, headerY);
        EXPECT_EQ(columnText(), sortable ? "jihgfedcba" : "bcaedfhgji") << sortable;
        // Taken out of the frame before the next round puts its table on the same rectangle, so
        // that the following clicks meet a single table.
        table->remove();
    }
}

} // namespace
