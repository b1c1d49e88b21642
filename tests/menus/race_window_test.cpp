// The race window on the null device: the trait points and their marks, opening, resetting and applying, and race
// profiles on disk.
#include <gtest/gtest.h>

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUIStaticText.h>

#include <fstream>

#include "app/gui_event_type.h"
#include "empire/traits.h"
#include "foundation/localisation.h"
#include "gui/IGUIExtendedText.h"
#include "gui/gui_callbacks.h"
#include "gui/skinned_elements.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/grid_image_selector.h"
#include "menus/lobby/internal/race_window.h"
#include "menus/lobby/internal/race_window_parts.h"
#include "menus/lobby/internal/trait_panel.h"
#include "render/render_state.h"
#include "tests/menus/lobby_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;
using namespace irr;

namespace menutest {
namespace {

// Exercises the race window through its widgets and compares them with the lobby entry, the
// messages sent and the files saved. The ship sets are given to the lobby first, then the window
// is built on that lobby and entered in it. Tests select trait panels through choose() or
// directly, and click() hands the event straight to the window. The entry changes only when Accept
// goes through, while profiles move between the widgets and the races folder.
class RaceWindowFixture : public LobbyFixture {
protected:
    void SetUp() override
    {
        LobbyFixture::SetUp();
        lobby->shipSetNames = {L"neumon", L"brisk"};
        // One icon for each name, in the same order; the position in these lists is the selector's
        // index, so "brisk" is 1.
        lobby->shipSetIcons = {nullptr, nullptr};
        window = std::make_unique<RaceWindow>(lobby.get());
        lobby->raceWindow = window.get();
    }
    void TearDown() override
    {
        // The window was built on a pointer to the lobby, so it goes while the lobby is still
        // there.
        window.reset();
        LobbyFixture::TearDown();
    }

    // Throws for an unknown id, so a mistyped trait ends the test at once and is not followed
    // through a null pointer.
    TraitPanel& panel(const wchar_t* id) const
    {
        for (TraitPanel* p : window->traitPanels)
            if (p->trait->id == id)
                return *p;
        throw std::runtime_error("no panel");
    }
    // Replaces the whole selection. The update at the end brings the points, the marks and the
    // accept button into line with the panels once all of them are set.
    void choose(std::initializer_list<const wchar_t*> ids)
    {
        window->clearTraits();
        for (const wchar_t* id : ids)
            panel(id).setSelected(true);
        window->updateTraitPoints();
    }
    fs::path races() const { return fs::path(lobby->racesFolder()); }
    // The event goes to the window's handler without passing through the button, so even a
    // disabled button can be "clicked". That is how a test shows that the handler makes its own
    // check.
    void click(gui::IGUIElement* button) { window->OnEvent(GUIEvent{button, nullptr, GEVT_Clicked}); }

    std::unique_ptr<RaceWindow> window;
};

TEST_F(RaceWindowFixture, TraitPointsSpendABudgetOfZeroAndConflictsMakeTheChoiceInvalid)
{
    window->open(&addEntry());
    // Taken from the translation, so the expected texts hold in whatever language is loaded. 1 and
    // -1 take the singular.
    const std::wstring one = translate(L"#RW_Point"), many = translate(L"#RW_Points");
    // The points are the costs with their sign turned: strong costs 2, tough costs 1 and weak
    // gives 2 back, so all three together leave 2 - 2 - 1 = -1. Accept needs a total of zero or
    // more and no conflict: clever with calm has a point to spare and is still refused. Points
    // left over are allowed.
    const struct {
        std::initializer_list<const wchar_t*> chosen;
        std::wstring text;
        uint32_t colour;
        bool accept;
    } cases[] = {
        {{}, L"0" + many, 0xFFFFFFFF, true},
        {{L"strong"}, L"-2" + many, 0xFFFF0000, false},
        {{L"strong", L"weak"}, L"0" + many, 0xFFFFFFFF, true},
        {{L"weak"}, L"2" + many, 0xFF00FF00, true},
        {{L"weak", L"strong", L"tough"}, L"-1" + one, 0xFFFF0000, false},
        {{L"clever", L"calm"}, L"1" + one, 0xFF00FF00, false},
        {{L"clever"}, L"0" + many, 0xFFFFFFFF, true},
    };
    for (const auto& c : cases) {
        choose(c.chosen);
        EXPECT_EQ(std::wstring(window->pointsText->getText()), c.text);
        // The colour follows the sign of the total alone, so clever with calm shows green although
        // Accept is disabled.
        EXPECT_EQ(window->pointsText->getOverrideColor().color, c.colour) << window->points;
        EXPECT_EQ(window->acceptButton->isEnabled(), c.accept) << window->points;
    }
}

TEST_F(RaceWindowFixture, ConflictsAndMissingRequirementsMarkThePanels)
{
    window->open(&addEntry());
    choose({L"clever", L"calm"});
    for (const wchar_t* id : {L"clever", L"calm"}) {
        EXPECT_TRUE(panel(id).inConflict) << id;
        EXPECT_NE(std::wstring(panel(id).titleText->getText()).find(translate(L"#RW_ConflictsPrefix")),
                  std::wstring::npos);
    }
    EXPECT_EQ(panel(L"clever").conflictPartner, findTrait(L"calm"));
    EXPECT_EQ(panel(L"calm").conflictPartner, findTrait(L"clever"));
    // A panel is in conflict when its partner is chosen, whether or not it is chosen itself. With
    // clever alone the mark sits on calm only, and as calm is not chosen, Accept stays enabled.
    choose({L"clever"});
    EXPECT_TRUE(panel(L"calm").inConflict) << "the unchosen partner still shows the conflict";
    EXPECT_FALSE(panel(L"clever").inConflict) << "a chosen trait whose partner is not chosen is fine";
    EXPECT_TRUE(window->acceptButton->isEnabled());
    // Tough requires strong. All four combinations are tried because being available must depend
    // on strong alone and not on whether tough is ticked.
    for (const bool withStrong : {false, true}) {
        for (const bool chosen : {false, true}) {
            window->clearTraits();
            panel(L"tough").setSelected(chosen);
            panel(L"strong").setSelected(withStrong);
            window->updateTraitPoints();
            EXPECT_EQ(panel(L"tough").available, withStrong) << chosen;
        }
    }
}

TEST_F(RaceWindowFixture, ALowPanelShowsOnlyItsTitleWithTheDescriptionAsTooltip)
{
    window->open(&addEntry());
    TraitPanel& p = panel(L"strong");
    // 34 units high, which leaves room for the title only; the later rectangle is 120 high and
    // shows everything. The description moves to the tooltip so that it can still be read.
    p.setPanelRect({2, 2, 566, 36});
    EXPECT_FALSE(p.expanded);
    EXPECT_FALSE(p.flavorText->isVisible());
    EXPECT_EQ(std::wstring(p.titleText->getToolTipText().c_str()), L"Lifts more");
    p.setPanelRect({2, 2, 566, 122});
    EXPECT_TRUE(p.expanded);
    EXPECT_TRUE(p.effectText->isVisible());
    // A cost is shown without a sign, while a trait that gives points back, such as calm, gets a
    // plus.
    EXPECT_EQ(std::wstring(p.costText->getText()), L"2" + translate(L"#RW_Points"));
    EXPECT_EQ(std::wstring(panel(L"calm").costText->getText()), L"+1" + translate(L"#RW_Point"));
}

TEST_F(RaceWindowFixture, OpeningFillsTheWidgetsAndAcceptWritesThemBack)
{
    // As a client, the window has to send the accepted settings, and sent() collects the messages.
    network.client = true;
    EmpireSettings& s = addEntry();
    s.name = L"Empire";
    s.raceName = L"Race";
    s.raceHistory = L"Past";
    s.shipSet = L"brisk";
    s.flag = 3;
    s.portrait = 1;
    s.color = 0xFF000005;
    s.traits[L"weak"] = findTrait(L"weak");
    window->open(&s);
    EXPECT_TRUE(window->frame->isVisible());
    EXPECT_EQ(window->shipSetSelector->selected, 1);
    EXPECT_EQ(window->flagSelector->selected, 3);
    EXPECT_TRUE(panel(L"weak").isSelected());
    EXPECT_EQ(window->tabButtons.size(), 3u) << "the profile and two categories";

    window->empireNameBox->setText(L"Renamed");
    window->flagSelector->selected = -1; // cleared
    choose({L"strong"});
    // Strong alone leaves -2, so the button is disabled, but the event still reaches the handler.
    // It must refuse as a whole: no name is copied and no message goes out.
    click(window->acceptButton);
    EXPECT_EQ(s.name, L"Empire") << "an invalid choice applies nothing";
    EXPECT_TRUE(sent().empty());
    click(window->resetButton);
    EXPECT_EQ(std::wstring(window->empireNameBox->getText()), L"Empire") << "reset discards the edits";
    // The reset has thrown away the earlier edits, so the flag is cleared again and a choice that
    // adds up to 0 is made.
    window->flagSelector->selected = -1;
    choose({L"strong", L"weak"});
    click(window->acceptButton);
    EXPECT_FALSE(window->frame->isVisible());
    // The selector's -1 ends up in an unsigned field as 0xFFFFFFFF. Code that uses the flag must
    // treat this value as "none" and not as an index.
    EXPECT_EQ(s.flag, 0xFFFFFFFFu);
    EXPECT_EQ(s.traits.size(), 2u);
    ASSERT_EQ(sent().size(), 1u);
    const std::vector<uint8_t>& m = sent()[0];
    // Stops the test here if the message is too short for the bytes read below.
    ASSERT_GT(m.size(), 30u);
    EXPECT_EQ(m[0], 141);
    EXPECT_EQ(m[1], 4);
    // The text as it travels: its length, then two bytes for each character with the low byte
    // first.
    const std::vector<uint8_t> history = {4, 'P', 0, 'a', 0, 's', 0, 't', 0};
    EXPECT_NE(std::search(m.begin(), m.end(), history.begin(), history.end()), m.end())
        << "the history the entry had travels although the window does not show it";

    // A cleared flag is none wherever it is used: reopening shows no selection.
    window->open(&s);
    EXPECT_EQ(window->flagSelector->selected, -1);
}

TEST_F(RaceWindowFixture, TheWindowLeavesTheCallbackTableAndKeepsTheLobbysPickerWhenItGoes)
{
    window->open(&addEntry());
    // Focus on the colour display is what opens the picker. The picker belongs to the lobby; the
    // window only borrows it.
    window->OnEvent(GUIEvent{window->colorDisplay, nullptr, GEVT_Focus_Gained});
    ColorPicker* picker = lobby->colorPicker;
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->ownerDisplay, window->colorDisplay);
    EXPECT_EQ(picker->getParent(), window->frame) << "the picker opens inside the window";
    // Copied now, as the window is gone by the time the id is looked up again.
    const int id = window->elementId;
    EXPECT_NE(findGuiCallback(id), nullptr);
    // Cleared first so that the lobby is not left pointing at a destroyed window.
    lobby->raceWindow = nullptr;
    // The picker is a child of the window's frame at this point and would go with it, so the
    // window has to hand it back to the root and hide it.
    window.reset();
    EXPECT_EQ(findGuiCallback(id), nullptr);
    EXPECT_EQ(picker->getParent(), renderState.device.gui->getRootGUIElement()) << "the picker outlives the window";
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(RaceWindowFixture, AProfileRoundTripsThroughItsFile)
{
    EmpireSettings& s = addEntry();
    window->open(&s);
    window->raceNameBox->setText(L"Xeno");
    window->empireNameBox->setText(L"Zoë's Reach");
    // These characters have a meaning in XML, so they come back intact only if they are escaped on
    // writing and decoded on reading.
    window->descriptionBox->setText(L"Tall & <quiet>");
    window->colorDisplay->color = 0xFF0A0B0C;
    window->shipSetSelector->selected = 1;
    window->flagSelector->selected = -1;
    window->portraitSelector->selected = 2;
    panel(L"calm").setSelected(true); // ticked first, listed after strong
    panel(L"strong").setSelected(true);
    click(window->saveButton);
    ASSERT_TRUE(fs::exists(races() / "Xeno.xml"));
    const std::string bytes = qvtest::readFileBytes(races() / "Xeno.xml");
    EXPECT_NE(bytes.find("Zo\xC3\xAB"), std::string::npos) << "written as UTF-8";
    EXPECT_NE(bytes.find("flag=\"-1\""), std::string::npos);
    EXPECT_NE(bytes.find("color=\"FF0A0B0C\""), std::string::npos);
    EXPECT_LT(bytes.find("\"strong\""), bytes.find("\"calm\"")) << "traits in panel order";

    // The ending counts in either case, and the list shows names without it. The text file is left
    // out for its ending, and folder.xml because it is a directory in spite of its name.
    std::ofstream(races() / "Other.XML") << "<race name=\"Other\"></race>";
    std::ofstream(races() / "notes.txt") << "not a profile";
    fs::create_directories(races() / "folder.xml");
    window->refreshProfileList();
    std::vector<std::wstring> listed;
    for (u32 i = 0; i < window->profileList->getItemCount(); ++i)
        listed.push_back(window->profileList->getListItem(i));
    // The order in which a directory is read is not fixed, so the names are sorted before
    // comparing.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Other", L"Xeno"}));

    window->open(&s); // back to the entry's values
    window->clearTraits();
    // By now the widgets show the entry's values again, so what is read below can only have come
    // from the file.
    window->loadProfile((races() / "Xeno.xml").wstring());
    EXPECT_EQ(std::wstring(window->raceNameBox->getText()), L"Xeno");
    EXPECT_EQ(std::wstring(window->empireNameBox->getText()), L"Zoë's Reach");
    EXPECT_EQ(std::wstring(window->descriptionBox->getText()), L"Tall & <quiet>");
    EXPECT_EQ(window->colorDisplay->color, 0xFF0A0B0Cu);
    EXPECT_EQ(window->shipSetSelector->selected, 1);
    EXPECT_EQ(window->flagSelector->selected, -1);
    EXPECT_EQ(window->portraitSelector->selected, 2);
    EXPECT_TRUE(panel(L"calm").isSelected());
    EXPECT_TRUE(panel(L"strong").isSelected());
    EXPECT_FALSE(panel(L"weak").isSelected());
    EXPECT_EQ(window->page, 0);
}

TEST_F(RaceWindowFixture, OddProfilesReadSafely)
{
    window->open(&addEntry());
    fs::create_directories(races());
    const fs::path odd = races() / "Odd.xml";
    // UTF-16 as another writer may have saved it, a 7-digit colour, a repeated trait and no ship set.
    const std::u16string text = u"<?xml version=\"1.0\"?><race name=\"Öd\"><empire name=\"E\" color=\"FF12345\" "
                                u"flag=\"2\" portrait=\"1\"/><traits><trait id=\"weak\"/><trait id=\"weak\"/>"
                                u"<trait id=\"unknown\"/></traits></race>";
    // The byte order mark of little-endian UTF-16. The loop therefore writes the low byte of each
    // character first: Ö, U+00D6, becomes D6 00.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    std::ofstream(odd, std::ios::binary) << bytes;
    // Moved off the first entry, so that the 0 expected below has to come from loading the
    // profile.
    window->shipSetSelector->selected = 1;
    window->loadProfile(odd.wstring());
    EXPECT_EQ(std::wstring(window->raceNameBox->getText()), L"Öd");
    EXPECT_EQ(window->colorDisplay->color, 0xFFFFFFFFu) << "7 digits give white";
    EXPECT_EQ(window->shipSetSelector->selected, 0) << "a profile without a ship set takes the first";
    // Weak gives 2 points; counted twice it would show 4. The unknown id adds nothing and does not
    // stop the load.
    EXPECT_EQ(window->points, 2) << "the repeated trait counts once";

    window->loadProfile((races() / "missing.xml").wstring());
    EXPECT_NE(messageBox(-1), nullptr) << "a file that cannot be read says so";
}

TEST_F(RaceWindowFixture, TypedNamesStayInsideTheRacesFolder)
{
    window->open(&addEntry());
    window->saveProfile(L"../evil.xml");
    // The name is reduced to a plain one and still saved, not refused, so the file has to turn up
    // inside the folder.
    EXPECT_TRUE(fs::exists(races() / "evil.xml"));
    EXPECT_FALSE(fs::exists(races().parent_path().parent_path() / "evil.xml"));
    EXPECT_FALSE(fs::exists(races() / ".." / "evil.xml"));
    // Separators are dropped, not cut at, so "a/b\c.XML" keeps all three letters and its ending
    // turns to lower case. Leading dots go as well, which leaves nothing of "...xml" or "/.xml";
    // an empty result means there is no usable name.
    const struct {
        const wchar_t* typed;
        const wchar_t* plain;
    } cases[] = {
        {L"Xeno.xml", L"Xeno.xml"}, {L"../evil.xml", L"evil.xml"}, {L"a/b\\c.XML", L"abc.xml"},
        {L"...xml", L""},           {L"/.xml", L""},               {L".hidden.xml", L"hidden.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainProfileFileName(c.typed), c.plain) << c.typed;
    // Counting the entries before and after catches a stray file under whatever name it was
    // written.
    const size_t files = std::distance(fs::directory_iterator(races()), fs::directory_iterator());
    window->saveProfile(L"/.xml");
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(races()), fs::directory_iterator())), files);
}

}
}
