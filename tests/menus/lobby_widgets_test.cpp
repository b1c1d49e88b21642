// The lobby's widgets and rows on the null device: the colour picker's size and cells, the image selector's cells
// and scroll bar, random identities of rows, and which widgets a row shows in each role.
#include <gtest/gtest.h>

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISpinBox.h>

#include <set>

#include "empire/empire_pools.h"
#include "foundation/random.h"
#include "gui/IGUIPageScrollBar.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/grid_image_selector.h"
#include "render/render_state.h"
#include "render/view/empire_images.h"
#include "tests/menus/lobby_fixture.h"

using namespace irr;

namespace menutest {
namespace {

// Drives the lobby's small widgets by passing hand-made events straight to OnEvent, without a real
// mouse or window. Results are read from three places: the row's record, the widget itself and the
// messages that the fixture collects in sent(). Mouse events use screen positions, so tests add
// the widget's corner; the picker's cellAt also takes screen positions, while the selector's takes
// positions inside the widget. Where the outcome depends on random draws, the generator is seeded
// first.
SEvent mouse(EMOUSE_INPUT_EVENT kind, int x, int y, float wheel = 0)
{
    SEvent e{};
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.Wheel = wheel;
    return e;
}

// The event names the widget that changed but carries no value, so a test sets the widget first
// and sends the event afterwards.
SEvent guiEvent(gui::EGUI_EVENT_TYPE kind, gui::IGUIElement* caller)
{
    SEvent e{};
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.EventType = kind;
    e.GUIEvent.Caller = caller;
    return e;
}

TEST_F(LobbyFixture, SeventeenColoursMakeAFiveByFivePickerWhoseGapsPickNothing)
{
    ColorPicker& picker = *lobby->colorPicker;
    ASSERT_EQ(picker.colors.size(), 17u);
    // Five is the smallest side whose square holds 17 colours, as 4 x 4 is 16. Width is 4 + 5 x 34
    // + 4 = 178 and height is 4 + 5 x 30 + 4 = 158.
    EXPECT_EQ(picker.getRelativePosition(), core::recti(28, 3, 28 + 178, 3 + 158));
    EmpireSettings& s = addEntry();
    s.color = 0xFF000000;
    picker.attachToEntry(lobby->entries[0]);
    const core::position2di corner = picker.getAbsolutePosition().UpperLeftCorner;
    // Offsets from the picker's corner; cells are 30 x 26 with 4 pixels between them, both edges inside.
    const struct {
        // Cells count along each row: x 38, y 94 is column 1 of row 3, so 3 x 5 + 1 = 16, the last
        // colour. The next cell would be 17, which has no colour and gives -1 although it lies
        // inside the grid. Both 34 and 30 are far edges that still belong to cell 0.
        int x, y, cell;
    } cases[] = {
        {4, 4, 0},        {34, 30, 0},     {35, 10, -1},   {37, 10, -1},    {38, 4, 1},  {4 + 34 * 4, 4, 4},
        {4, 34, 5},       {10, 31, -1},    {4 + 34, 34, 6}, {4 + 34, 4 + 30 * 3, 16}, {4 + 34 * 2, 4 + 30 * 3, -1},
        {3, 4, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picker.cellAt(corner + core::position2di(c.x, c.y)), c.cell) << c.x << "," << c.y;

    // A release in a gap neither picks nor closes; one on a cell picks, refreshes the row and closes.
    picker.setVisible(true);
    // An offset of 36 lies between cell 0, which ends at 34, and cell 1, which starts at 38. The
    // event is still consumed.
    EXPECT_TRUE(picker.OnEvent(mouse(EMIE_LMOUSE_LEFT_UP, corner.X + 36, corner.Y + 10)));
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(s.color, 0xFF000000u);
    EXPECT_TRUE(picker.OnEvent(mouse(EMIE_LMOUSE_LEFT_UP, corner.X + 40, corner.Y + 10)));
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(s.color, picker.colors[1]);
    EXPECT_TRUE(sent().empty()) << "a single-player (or host's) pick sends nothing";
}

TEST_F(LobbyFixture, AClientsPickTellsTheHost)
{
    network.client = true;
    addEntry();
    ColorPicker& picker = *lobby->colorPicker;
    picker.attachToEntry(lobby->entries[0]);
    const core::position2di corner = picker.getAbsolutePosition().UpperLeftCorner;
    picker.OnEvent(mouse(EMIE_LMOUSE_LEFT_UP, corner.X + 5, corner.Y + 5));
    ASSERT_EQ(sent().size(), 1u);
    // Message id 141, then kind 3 for a colour, then 0xFF000001 with its highest byte first.
    EXPECT_EQ(sent()[0], (std::vector<uint8_t>{141, 3, 0xFF, 0, 0, 1}));
}

// A selector 100 x 60 with cells 20 x 20, spacing 4 and 2: four columns of two rows fit.
class Selector : public LobbyFixture {
protected:
    // Columns are 24 apart and rows 22: four columns need 4 + 4 x 24 = 100 and fit exactly, while
    // a third row would end at 66, past the height of 60.
    GridImageSelector& make(size_t images, bool deselect = false)
    {
        selector = new GridImageSelector(-1, nullptr, {10, 10, 110, 70});
        // The GUI tree holds its own reference, so the creator's is given up here. After remove()
        // the selector pointer must not be used until the next make.
        selector->drop();
        selector->cellWidth = selector->cellHeight = 20;
        selector->spacingX = 4;
        selector->spacingY = 2;
        selector->allowDeselect = deselect;
        // Empty images are enough, since the tests look only at cell positions and counts.
        selector->images.assign(images, nullptr);
        // The bar depends on the cell sizes, the spacing and the number of images, so it is worked
        // out after all of them are set.
        selector->updateScrollBar();
        return *selector;
    }
    GridImageSelector* selector = nullptr;
};

TEST_F(Selector, CellsRunDownEachColumnAndGapsHoldNone)
{
    GridImageSelector& g = make(8);
    EXPECT_FALSE(g.scrollBar->isVisible()) << "8 cells fit 4 columns of 2";
    const struct {
        // Here cells count down each column: x 76, y 40 is column 3, row 1, so 3 x 2 + 1 = 7. At y
        // 46 a third row would begin, but it does not fit and holds no cell.
        int x, y, cell;
    } cases[] = {
        {4, 2, 0},   {24, 22, 0}, {25, 10, -1}, {10, 23, -1}, {10, 24, 1}, {28, 2, 2},
        {76, 40, 7}, {76, 46, -1}, {3, 10, -1}, {10, 1, -1},  {101, 10, -1}, {10, 61, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.cellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST_F(Selector, TheScrollBarShowsTheOverflowAndShiftsTheCells)
{
    const struct {
        size_t images;
        bool shown;
        // The maximum is the part of the content that does not show: 9 columns take 24 x 9 + 4 =
        // 220 pixels, less the visible 100 leaves 120. For 20 images it is 484 - 100 = 384.
        int maximum;
    } cases[] = {
        {8, false, 0},
        {9, true, 24 * 9 + 4 - 100}, // with the bar only one row of 22 fits above it: 9 columns
        {20, true, 24 * 20 + 4 - 100},
    };
    for (const auto& c : cases) {
        GridImageSelector& g = make(c.images);
        EXPECT_EQ(g.scrollBar->isVisible(), c.shown) << c.images;
        if (c.shown) {
            EXPECT_EQ(g.scrollBar->getMax(), c.maximum) << c.images;
            EXPECT_EQ(g.scrollBar->getPageSize(), 100) << c.images;
        }
        g.remove();
    }
    GridImageSelector& g = make(20);
    g.scrollBar->setPos(48);
    EXPECT_EQ(g.cellAt(4, 2), 4) << "two columns scrolled away: the cell index counts the full column height";
    const int position = g.scrollBar->getPos();
    // The event's position is on the screen and lies inside the selector; turning the wheel down
    // moves the bar forward.
    g.OnEvent(mouse(EMIE_MOUSE_WHEEL, 20, 20, -1.f));
    EXPECT_GT(g.scrollBar->getPos(), position);
}

TEST_F(Selector, ASecondClickClearsTheSelectionOnlyWhenAllowed)
{
    for (const bool deselect : {false, true}) {
        GridImageSelector& g = make(8, deselect);
        // The selector starts at 10, 10 and its second column at 28, so this point is in the top
        // cell of column 1, which is number 2.
        const int x = 10 + 28 + 5, y = 10 + 2 + 5; // cell 2
        g.OnEvent(mouse(EMIE_LMOUSE_LEFT_UP, x, y));
        EXPECT_EQ(g.selected, 2);
        g.OnEvent(mouse(EMIE_LMOUSE_LEFT_UP, x, y));
        EXPECT_EQ(g.selected, deselect ? -1 : 2) << deselect;
        // 26 lies between the first column's end at 24 and the second's start at 28. The selection
        // must survive in both modes, whether set or already cleared.
        g.OnEvent(mouse(EMIE_LMOUSE_LEFT_UP, 10 + 26, y)); // a gap
        EXPECT_EQ(g.selected, deselect ? -1 : 2) << "a gap changes nothing";
        g.OnEvent(mouse(EMIE_MOUSE_MOVED, 10 + 5, 10 + 26));
        EXPECT_EQ(g.hovered, 1);
        g.remove();
    }
}

// Seeding this thread's generator makes the following draws repeatable, both for rand15 and for
// randomizeIdentity.
void seedDraws(std::uint32_t seed) { mtSeed(threadRandom(), seed); }

TEST_F(LobbyFixture, RandomIdentitiesDifferAmongRows)
{
    seedDraws(7);
    for (int i = 0; i < 4; ++i)
        addEntry();
    for (EmpireEntry* row : lobby->entries)
        row->randomizeIdentity();
    // Sets drop duplicates, so a size of four means that all four rows differ.
    std::set<std::wstring> names;
    std::set<uint32_t> colours, flags, portraits;
    for (const auto& s : lobby->settings) {
        names.insert(s->name);
        colours.insert(s->color);
        flags.insert(s->flag);
        portraits.insert(s->portrait);
    }
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(colours.size(), 4u);
    EXPECT_EQ(flags.size(), 4u);
    // Four portraits for four rows: a row's own old portrait does not count as taken, so the last row still finds
    // the one left.
    EXPECT_EQ(portraits.size(), 4u);
    EmpireEntry& row = *lobby->entries[0];
    // The row remembers its draw next to the record; a later difference between the two shows that
    // a name or colour was chosen by hand.
    EXPECT_EQ(row.lastRandomName, lobby->settings.front()->name);
    EXPECT_EQ(row.lastRandomColor, lobby->settings.front()->color);
    EXPECT_EQ(std::wstring(row.nameBox->getText()), lobby->settings.front()->name) << "the row shows its draw";
}

TEST_F(LobbyFixture, PastTheLastFreeColourTheTwentiethDrawStays)
{
    // The seventeen rows hold every colour from 0xFF000001 to 0xFF000011, so the extra row can
    // find no free one.
    for (int i = 0; i < 17; ++i)
        addEntry().color = 0xFF000001 + uint32_t(i);
    EmpireSettings& extra = addEntry();
    extra.color = 0xFF000001;
    seedDraws(99);
    // The loop keeps only the last value, the 20th draw after seed 99, to predict the colour the
    // row ends up with.
    int draw = 0;
    for (int i = 0; i < 20; ++i)
        draw = rand15();
    // An empty name pool draws nothing: the colour takes the first 20 draws.
    std::filesystem::remove(data / "Game Data/EmpireNames.txt");
    // The names are held in memory, so deleting the file has no effect until they are loaded
    // again.
    loadEmpireNames();
    // The same seed a second time makes the row see the sequence counted above.
    seedDraws(99);
    lobby->entries.back()->randomizeIdentity();
    EXPECT_EQ(extra.name, L"---");
    // A draw picks its colour by remainder. The pool runs upwards from 0xFF000001, so a remainder
    // of 5 would give 0xFF000006.
    EXPECT_EQ(extra.color, 0xFF000001u + uint32_t(draw % 17));
}

TEST_F(LobbyFixture, EmptyPoolsGiveTheDefaults)
{
    unloadEmpireImageLists();
    std::filesystem::remove(data / "Game Data/EmpireNames.txt");
    std::filesystem::remove(data / "Game Data/EmpireColors.txt");
    loadEmpireNames();
    loadEmpireColors();
    EmpireSettings& s = addEntry();
    // Starting from 3 shows that the empty lists write a 0 and do not just leave the old value.
    s.flag = s.portrait = 3;
    lobby->entries[0]->randomizeIdentity();
    EXPECT_EQ(s.name, L"---");
    EXPECT_EQ(s.color, 0xFFFFFFFFu);
    EXPECT_EQ(s.flag, 0u);
    EXPECT_EQ(s.portrait, 0u);
}

// Which widgets a row shows: computer rows their choices, human rows the customize button, and on a host only
// for its own entry.
TEST_F(LobbyFixture, RowsShowTheWidgetsOfTheirRole)
{
    const struct {
        // No row that is not editable shows either group, not even the local player's. On a host,
        // another human's row may be editable and still show neither.
        bool computer, local, hosting, editable;
        bool choices, customize;
    } cases[] = {
        {true, false, false, true, true, false},  {false, true, false, true, false, true},
        {false, false, false, true, false, true}, {false, false, true, true, false, false},
        {false, true, true, true, false, true},   {true, false, true, false, false, false},
        {false, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The role is set before the row is added and its widgets are chosen.
        network.server = c.hosting;
        addEntry(c.computer, c.local);
        // Rows pile up over the cases, so the newest one is examined.
        EmpireEntry& row = *lobby->entries.back();
        row.setEditable(c.editable);
        // The failure text is four digits in the order of the case's fields: 1001 is an editable
        // computer row without a host.
        const std::string what = std::to_string(c.computer) + std::to_string(c.local) + std::to_string(c.hosting) +
                                 std::to_string(c.editable);
        EXPECT_EQ(row.difficultyBox->isVisible(), c.choices) << what;
        EXPECT_EQ(row.personalityBox->isVisible(), c.choices) << what;
        EXPECT_EQ(row.cheatsBox->isVisible(), c.choices) << what;
        EXPECT_EQ(row.customizeButton->isVisible(), c.customize) << what;
        EXPECT_EQ(row.nameBox->isVisible(), c.editable) << what;
    }
}

TEST_F(LobbyFixture, RowEditsReachTheRecordAndAClientSendsThem)
{
    network.client = true;
    EmpireSettings& s = addEntry(true);
    EmpireEntry& row = *lobby->entries[0];
    row.teamBox->setValue(30.f);
    EXPECT_EQ(row.teamBox->getValue(), 28.f) << "the team box stops at 28";
    row.OnEvent(guiEvent(gui::EGET_SPINBOX_CHANGED, row.teamBox));
    EXPECT_EQ(s.team, 28);
    row.nameBox->setText(L"Typed");
    row.OnEvent(guiEvent(gui::EGET_EDITBOX_CHANGED, row.nameBox));
    EXPECT_EQ(s.name, L"Typed");
    row.difficultyBox->setSelected(1);
    row.OnEvent(guiEvent(gui::EGET_COMBO_BOX_CHANGED, row.difficultyBox));
    EXPECT_EQ(s.difficulty, 1);
    row.cheatsBox->setChecked(true);
    row.OnEvent(guiEvent(gui::EGET_CHECKBOX_CHANGED, row.cheatsBox));
    EXPECT_TRUE(s.cheats);
    // Four edits reach the record, but only the team and the name are sent; difficulty and cheats
    // are not.
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[0], (std::vector<uint8_t>{141, 0, 28}));
    // A name is its length in characters, then two bytes for each, low byte first.
    EXPECT_EQ(sent()[1], (std::vector<uint8_t>{141, 1, 5, 'T', 0, 'y', 0, 'p', 0, 'e', 0, 'd', 0}));

    // A refresh leaves the box being typed in alone.
    renderState.device.gui->setFocus(row.nameBox);
    s.name = L"From the host";
    s.team = 3;
    // The name box has the focus and keeps the typed text even though the record changed; the team
    // box has no focus and follows the record.
    row.refresh();
    EXPECT_EQ(std::wstring(row.nameBox->getText()), L"Typed");
    EXPECT_EQ(row.teamBox->getValue(), 3.f);
}

TEST_F(LobbyFixture, RemovingARowFreesItsRecordAndAHostKicksItsPlayer)
{
    network.server = true;
    EmpireSettings& s = addEntry();
    s.player = std::make_shared<LobbyPlayer>(LobbyPlayer{42, L"Guest"});
    addEntry(true);
    // The pointer is used again after the removal. The row's own handler is still running while it
    // is removed, so the entry must be detached first and not freed on the spot.
    EmpireEntry* row = lobby->entries[0];
    EXPECT_FALSE(row->OnEvent(guiEvent(gui::EGET_BUTTON_CLICKED, row->removeButton)));
    EXPECT_EQ(network.kicked, std::vector<unsigned>{42});
    EXPECT_EQ(lobby->settings.size(), 1u);
    EXPECT_EQ(lobby->entries.size(), 1u);
    EXPECT_EQ(row->getParent(), nullptr);
}

}
}
