// The settings layout file: columns, groups, tabs and the widgets, read into a panel.
#include <irrlicht/IFileSystem.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUITabControl.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IXMLReader.h>

#include <algorithm>
#include <string>

#include "app/process_state.h"
#include "foundation/random.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "gui/IGUIPanel.h"
#include "gui/internal/settings_widget_kinds.h"

using irr::core::recti;
using irr::gui::IGUIElement;

namespace {

// Parts between commas, trimmed; empty parts dropped.
std::vector<std::wstring> splitParts(std::wstring_view text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    // With "1, ,2," the last round starts at the text's end, finds an empty part and drops it,
    // leaving "1" and "2". After the last part, start is past the end and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find(L',', start);
        if (end == std::wstring_view::npos)
            end = text.size();
        std::wstring_view part = text.substr(start, end - start);
        const size_t first = part.find_first_not_of(L" \t\r\n");
        if (first != std::wstring_view::npos) {
            part = part.substr(first, part.find_last_not_of(L" \t\r\n") - first + 1);
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// Only A to Z are folded; accented letters must match exactly.
bool equalsNoCase(std::wstring_view a, std::wstring_view b)
{
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

// A map named by a layout is one plain file name of a map that is there: a layout comes with a mod, and its
// text must not steer the game set-up to a path outside "Maps/".
bool isMapFileName(irr::gui::IGUIEnvironment* environment, const std::wstring& name)
{
    // "." and ".." are refused by name because they hold none of the listed characters.
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/\\:") != std::wstring::npos)
        return false;
    irr::io::IFileSystem* files = environment->getFileSystem();
    return files && files->existFile(irr::io::path((L"Maps/" + name).c_str()));
}

// Reads the layout in one pass. run hands each element to start and end, which keep the state that
// places the next widget: the parent, the column grid, the offsets of the open groups and whether
// a section is being skipped. Finished widgets go to the caller's list, which owns them. The
// parser holds references to the reader, target and list, so they must outlive it.
class LayoutParser {
public:
    LayoutParser(irr::io::IXMLReader& xml, const SettingsPanelTarget& where, SettingsWidgets& out)
        : reader(xml), target(where), widgets(out), parent(where.parent)
    {
    }
    void run();

private:
    // A missing attribute reads as empty text, so callers cannot tell the two apart.
    std::wstring text(const wchar_t* name) const
    {
        const wchar_t* v = reader.getAttributeValue(name);
        return v ? v : L"";
    }
    // The fallback counts only when the attribute is absent.
    float number(const wchar_t* name, float missing) const
    {
        const wchar_t* v = reader.getAttributeValue(name);
        return v ? parseFloat(std::wstring_view(v)) : missing;
    }
    // An empty stack counts as offset 0, since end can pop even the first entry.
    static irr::s32 top(const std::vector<irr::s32>& stack) { return stack.empty() ? 0 : stack.back(); }
    recti cell() const { return layoutCellRect(text(L"pos"), grid, top(columnOffsets), top(rowOffsets)); }
    WidgetTexts texts() const { return {text(L"tag"), text(L"tooltip")}; }
    // The first value is true unless the type is "float". Absent limits become -1e36 and 1e36, in
    // practice no limit.
    NumberBounds bounds() const
    {
        return {!equalsNoCase(text(L"type"), L"float"), number(L"min", -1e36f), number(L"max", 1e36f)};
    }
    // The returned pointer stays valid as the list grows, because the list moves the owning
    // pointers and not the widgets. The "enabled" attribute is read only for editable widgets.
    template <class Widget>
    Widget* add(std::unique_ptr<Widget> widget, bool editable)
    {
        Widget* made = widget.get();
        if (editable && equalsNoCase(text(L"enabled"), L"false"))
            made->setEnabled(false);
        widgets.push_back(std::move(widget));
        return made;
    }

    void start(const std::wstring& name);
    void end(const std::wstring& name);
    void startColumns();
    void startGroup();
    void startInput(bool spin);
    void startOption();
    void startAdvanced();
    void startTabs();
    void startTab();

    irr::io::IXMLReader& reader;
    const SettingsPanelTarget& target;
    SettingsWidgets& widgets;
    // Where the next widget goes: the main parent, the advanced panel or the open tab's panel.
    IGUIElement* parent;
    SettingsGrid grid;
    // Each entry is already the sum over the groups around it, so only the top one is read.
    std::vector<irr::s32> columnOffsets{0}, rowOffsets{0};
    bool skipping = false;
    int skippedGroups = 0; // groups opened while skipping: their ends must not close the groups around them
    // Set while a tab is open; null tells end that there is no tab to close.
    IGUIElement* savedParent = nullptr;
    irr::gui::IGUIPanel* tabPanel = nullptr;
    TabControlWidget* tabControl = nullptr;
    // The latest select, which the option elements after it fill.
    SelectWidget* select = nullptr;
};

void LayoutParser::run()
{
    while (reader.read()) {
        if (reader.getNodeType() == irr::io::EXN_ELEMENT) {
            const std::wstring name = reader.getNodeName();
            start(name);
            // The reader reports no end for a self-closed element, so without this call its
            // offsets or parent would stay in force.
            if (reader.isEmptyElement())
                end(name); // <group .../> opens and closes at once
        } else if (reader.getNodeType() == irr::io::EXN_ELEMENT_END) {
            end(reader.getNodeName());
        }
    }
}

void LayoutParser::start(const std::wstring& name)
{
    // Inside a skipped section no widget is made and no setting changes; only groups are counted,
    // so that their ends can be matched.
    if (skipping) {
        skippedGroups += name == L"group";
        return;
    }
    irr::gui::IGUIEnvironment* gui = target.environment;
    // A network game skips "singleplayer" sections, any other game "multiplayer" ones.
    if (name == L"multiplayer")
        skipping = !target.networkGame;
    else if (name == L"singleplayer")
        skipping = target.networkGame;
    else if (name == L"columns")
        startColumns();
    else if (name == L"group")
        startGroup();
    else if (name == L"input" || name == L"spin")
        startInput(name == L"spin");
    else if (name == L"select") {
        select = add(std::make_unique<SelectWidget>(gui, text(L"setting"), texts(), parent, cell()), true);
    } else if (name == L"option")
        startOption();
    else if (name == L"range") {
        add(std::make_unique<RangeWidget>(gui, text(L"setting"), number(L"default", 0.0f), texts(), parent, bounds(),
                                          reader.getAttributeValueAsInt(L"smallstep"),
                                          reader.getAttributeValueAsInt(L"largestep"), cell()),
            true);
    } else if (name == L"tag")
        add(std::make_unique<TagWidget>(gui, text(L"text"), cell(), parent), false);
    else if (name == L"checkbox") {
        add(std::make_unique<CheckboxWidget>(gui, text(L"setting"), texts(), parent, cell(),
                                             reader.getAttributeValueAsFloat(L"on"),
                                             reader.getAttributeValueAsFloat(L"off"),
                                             equalsNoCase(text(L"default"), L"on")),
            true);
    } else if (name == L"default") {
        // Takes effect at once, during parsing. A refused name leaves the chosen map as it was.
        const std::wstring map = text(L"map");
        if (isMapFileName(gui, map))
            processOptions.mapName = toNarrow(map);
    } else if (name == L"advanced")
        startAdvanced();
    else if (name == L"tabs")
        startTabs();
    else if (name == L"tab")
        startTab();
}

void LayoutParser::end(const std::wstring& name)
{
    if (name == L"advanced") {
        parent = target.parent;
    } else if (name == L"tab") {
        // A tab outside a tab control was never opened, so there is no parent to go back to.
        if (!savedParent)
            return;
        // Fitted only now, when the panel has all its children.
        if (tabPanel && parent == tabPanel)
            tabPanel->fitChildrenAuto();
        parent = savedParent;
        savedParent = nullptr;
        tabPanel = nullptr;
    } else if (name == L"tabs") {
        // Tab elements after this are ignored until another tab control starts.
        tabControl = nullptr;
    } else if (name == L"group") {
        // Two nested groups in a skipped section bring the count to 2; their ends take it back to
        // 0 and leave the offset stacks alone.
        if (skipping && skippedGroups > 0) {
            --skippedGroups;
            return;
        }
        // Popping an empty vector is undefined, and the layout's text decides how many ends
        // arrive.
        if (!columnOffsets.empty())
            columnOffsets.pop_back();
        if (!rowOffsets.empty())
            rowOffsets.pop_back();
    } else if (name == L"multiplayer" || name == L"singleplayer") {
        // Also reached at the end of a section that was not skipped, where it changes nothing.
        skipping = false;
        skippedGroups = 0;
    }
}

void LayoutParser::startColumns()
{
    std::vector<irr::s32> positions, widths;
    for (const std::wstring& p : splitParts(text(L"positions")))
        positions.push_back(parseInt(p));
    for (const std::wstring& w : splitParts(text(L"widths")))
        widths.push_back(parseInt(w));
    // The grid is replaced as a whole or not at all. Both lists must be equally long because
    // layoutCellRect uses one index for the two.
    if (!positions.empty() && positions.size() == widths.size())
        grid = {std::move(positions), std::move(widths)};
}

void LayoutParser::startGroup()
{
    const std::vector<std::wstring> pos = splitParts(text(L"pos"));
    if (pos.size() != 2)
        return;
    // The group's own column is held to the last one, so "5,1" in a grid of three columns adds 2.
    // The sum with the outer offset may still pass the grid; layoutCellRect limits it then. Rows
    // have no limit.
    const irr::s32 lastColumn = std::max<irr::s32>(irr::s32(grid.positions.size()) - 1, 0);
    columnOffsets.push_back(top(columnOffsets) + std::min(parseInt(pos[0]), lastColumn));
    rowOffsets.push_back(top(rowOffsets) + parseInt(pos[1]));
}

// rand15 rather than the C library's rand: glibc's reaches 2^31 - 1, which would put the value far past max.
void LayoutParser::startInput(bool spin)
{
    const NumberBounds b = bounds();
    const std::wstring given = text(L"default");
    // Dividing by 32767 gives a share of the range: with limits 10 and 50, a draw of 0 gives 10,
    // 16384 about 30 and 32767 gives 50. The word "rand" must be in lower case.
    const float initial =
        given == L"rand" ? float(rand15()) / 32767.0f * (b.maximum - b.minimum) + b.minimum : parseFloat(given);
    if (spin) {
        const int digits = int(std::lround(number(L"digits", 1.0f)));
        add(std::make_unique<SpinWidget>(target.environment, text(L"setting"), initial, texts(), parent, b,
                                         number(L"step", 1.0f), digits, cell()),
            true);
    } else {
        add(std::make_unique<InputWidget>(target.environment, text(L"setting"), initial, texts(), parent, b, cell()),
            true);
    }
}

void LayoutParser::startOption()
{
    // An option before any select has nothing to join and is dropped.
    if (!select)
        return;
    const float optionValue = number(L"value", 0.0f);
    select->addOption(text(L"tag"), optionValue);
    // If several options are marked as selected, the last one wins.
    if (equalsNoCase(text(L"selected"), L"true"))
        select->value = optionValue;
    // Called after every option, as end does nothing for a select.
    select->showValue();
}

void LayoutParser::startAdvanced()
{
    const irr::s32 width = reader.getAttributeValueAsInt(L"width");
    const irr::s32 height = reader.getAttributeValueAsInt(L"height");
    // The environment must have a video driver here; it is not checked.
    const irr::core::dimension2du screen = target.environment->getVideoDriver()->getScreenSize();
    // Centres the panel: a width of 600 on a 1920 screen gives x = 960 - 300 = 660.
    const irr::s32 x = irr::s32(screen.Width) / 2 - width / 2, y = irr::s32(screen.Height) / 2 - height / 2;
    // Without an advanced panel the widgets go on into the current parent, with the grid
    // unchanged.
    if (target.advanced) {
        grid = {};
        target.advanced->setRelativePosition(recti(x, y, x + width, y + height));
        parent = target.advanced;
    }
    // Set even when there is no panel. Nothing here sets it to false, so the caller must do that
    // beforehand.
    if (target.hasAdvanced)
        *target.hasAdvanced = true;
}

void LayoutParser::startTabs()
{
    recti r = cell();
    const irr::s32 rows = reader.getAttributeValueAsInt(L"height");
    // The height counts layout rows of 24 pixels: 5 rows give 24 * 5 + 35 = 155. Without it the
    // control stays as high as one cell.
    if (rows != 0)
        r.LowerRightCorner.Y = r.UpperLeftCorner.Y + 24 * rows + 35;
    tabControl = add(std::make_unique<TabControlWidget>(target.environment, r, parent), false);
}

void LayoutParser::startTab()
{
    // Without an open tab control the tab is ignored and its widgets land in the current parent.
    if (!tabControl)
        return;
    savedParent = parent;
    irr::gui::IGUITab* tab = tabControl->addTab(text(L"tag"));
    // The panel is a child of the tab, so its area starts at 0, 0 and takes only the tab's size.
    const recti area(irr::core::position2di(0, 0), tab->getRelativePosition().getSize());
    tabPanel = irr::gui::addPanel(target.environment, area, tab, tab->getID(), false, irr::gui::SBM_Auto,
                                  irr::gui::SBM_Auto);
    // Widgets now go into the panel. The grid and the offsets of groups open around the tab still
    // apply inside it.
    parent = tabPanel;
}

} // namespace

recti layoutCellRect(std::wstring_view pos, const SettingsGrid& grid, irr::s32 columnOffset, irr::s32 rowOffset)
{
    // Also keeps the code below from indexing an empty or uneven grid.
    if (grid.positions.empty() || grid.positions.size() != grid.widths.size())
        return recti(0, 0, 100, 15);
    const std::vector<std::wstring> parts = splitParts(pos);
    // A position that is not two parts takes the first column and row, and the group offsets are
    // ignored.
    if (parts.size() != 2)
        return recti(grid.positions[0], 6, grid.positions[0] + grid.widths[0], 26);
    // Compared unsigned: a negative column is past the grid too, and takes the last column.
    const size_t column = std::min(size_t(unsigned(parseInt(parts[0]) + columnOffset)), grid.positions.size() - 1);
    const irr::s32 row = parseInt(parts[1]) + rowOffset;
    const irr::s32 x = grid.positions[column], w = grid.widths[column];
    // Rows are 24 pixels apart and cells 20 high. With columns at 0 and 200, each 180 wide, "1,2"
    // in a group one row down gives row 3: x from 200 to 380, y from 78 to 98.
    return recti(x, row * 24 + 6, x + w, row * 24 + 26);
}

void buildSettingsPanel(irr::io::IXMLReader& reader, const SettingsPanelTarget& target, SettingsWidgets& widgets)
{
    // Without an environment or parent the list stays as it was; otherwise new widgets are added
    // behind those already in it.
    if (!target.environment || !target.parent)
        return;
    LayoutParser(reader, target, widgets).run();
}
