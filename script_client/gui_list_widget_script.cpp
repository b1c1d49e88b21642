// The script faces of the engine's item widgets: `GuiListBox` (the toolkit's list box with item ids and the
// hovered item), `GuiComboBox` and `GuiTable`. Every index a script passes is checked before it reaches the
// widget: a bad one is a script exception that changes nothing.
#include <angelscript.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUITable.h>

#include <string>

#include "gui/IGUIItemListBox.h"
#include "gui/widget_operations.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_parts.h"
#include "script_client/internal/gui_widget_parts.h"

using namespace AngelScript;
using irr::core::recti;
using irr::video::SColor;
using namespace irr::gui;

namespace {

// --- GuiListBox ---

IGUIListBox* listOf(IGUIElement* e) { return static_cast<IGUIListBox*>(e); }

// The guard for the item methods. Raising a script exception does not unwind the C++ code, so a
// caller must also stop on false.
bool listItemExists(IGUIElement* e, unsigned index)
{
    // With 3 items, 0 to 2 pass and 3 fails; an empty list refuses every index. A script's -1
    // converted to uint becomes 4294967295 and is refused as well.
    if (index < listOf(e)->getItemCount())
        return true;
    setScriptException("Accessed an out-of-range list box item");
    return false;
}

IGUIElement* makeListBox(const recti& rectangle, bool drawBackground, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // The id -1 is a placeholder that adoption replaces, and the handle it counts is the one
    // returned to the script.
    return adoptScriptElement(addItemListBox(gui, rectangle, parent, -1, drawBackground), false);
}

// The text is converted within the call expression, so the buffer behind c_str() lasts until
// addItem returns.
void addListItem(IGUIElement* e, const ScriptString* text) { listOf(e)->addItem(textOf(text).c_str()); }

void addListItemWithId(IGUIElement* e, const ScriptString* text, unsigned itemId)
{
    // The item has to be added first, because its id is attached through the index that addItem
    // returns.
    const unsigned index = listOf(e)->addItem(textOf(text).c_str());
    // If the element turns out not to be an item list box, the text stays in the list and the id
    // is dropped.
    if (IGUIItemListBox* box = IGUIItemListBox::fromElement(e))
        box->setItemId(index, itemId);
}

void removeListItem(IGUIElement* e, unsigned index)
{
    if (listItemExists(e, index))
        listOf(e)->removeItem(index);
}

ScriptString* getListItem(IGUIElement* e, unsigned index)
{
    // The index is tested before the widget is asked. The text is copied into a new string object,
    // so what the script holds does not depend on the list's own storage. A bad index yields a
    // null handle along with the exception.
    return listItemExists(e, index) ? new ScriptString(std::wstring(listOf(e)->getListItem(index))) : nullptr;
}

// A result of 0 has several sources: a bad index, which also raises the exception, an element that
// is no item list box, or an item whose id is 0.
unsigned getItemId(IGUIElement* e, unsigned index)
{
    if (!listItemExists(e, index))
        return 0;
    const IGUIItemListBox* box = IGUIItemListBox::fromElement(e);
    return box ? box->getItemId(index) : 0;
}

void setItemId(IGUIElement* e, unsigned index, unsigned itemId)
{
    // A bad index raises the exception, whereas an element without item ids is passed over
    // silently below.
    if (!listItemExists(e, index))
        return;
    if (IGUIItemListBox* box = IGUIItemListBox::fromElement(e))
        box->setItemId(index, itemId);
}

void setListItem(IGUIElement* e, unsigned index, const ScriptString* text)
{
    // The widget's setItem replaces text and icon together, so the current icon is read and handed
    // back; the script changes only the text.
    if (listItemExists(e, index))
        listOf(e)->setItem(index, textOf(text).c_str(), listOf(e)->getIcon(index));
}

unsigned getListItemCount(IGUIElement* e) { return listOf(e)->getItemCount(); }
int getListSelected(IGUIElement* e) { return listOf(e)->getSelected(); }
// Passed on signed and without listItemExists, since -1 is how Irrlicht expresses that nothing is
// selected.
void setListSelected(IGUIElement* e, int index) { listOf(e)->setSelected(index); }
void clearList(IGUIElement* e) { listOf(e)->clear(); }

int getHovered(IGUIElement* e)
{
    const IGUIItemListBox* box = IGUIItemListBox::fromElement(e);
    // The fallback -1 means that no item is hovered, so scripts need no separate case for it.
    return box ? box->getHovered() : -1;
}

// The colour applies to one item only, and clearItemOverrideColor undoes it for the same index.
void setItemOverrideColor(IGUIElement* e, unsigned index, SColor colour)
{
    if (listItemExists(e, index))
        listOf(e)->setItemOverrideColor(index, colour);
}

void clearItemOverrideColor(IGUIElement* e, unsigned index)
{
    if (listItemExists(e, index))
        listOf(e)->clearItemOverrideColor(index);
}

// --- GuiComboBox ---

IGUIComboBox* comboOf(IGUIElement* e) { return static_cast<IGUIComboBox*>(e); }

// Unlike the list box guard this takes a signed index, as the combo box methods are declared with
// int.
bool comboItemExists(IGUIElement* e, int index)
{
    // The sign is tested before the conversion to unsigned. With 4 items, 0 to 3 pass, -1 stops at
    // the first test and 4 at the second.
    if (index >= 0 && unsigned(index) < comboOf(e)->getItemCount())
        return true;
    setScriptException("Accessed an out-of-range combo box item");
    return false;
}

IGUIElement* makeComboBox(const recti& rectangle, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // The environment's add-call leaves the element owned by its parent, so adoption only adds the
    // script's handle and drops nothing.
    return adoptScriptElement(gui->addComboBox(rectangle, parent, -1), false);
}

int getComboSelected(IGUIElement* e) { return comboOf(e)->getSelected(); }
void setComboSelected(IGUIElement* e, int index) { comboOf(e)->setSelected(index); }
// Returns the new item's index, converted to the int that the script declaration promises. The 0
// is the item's user data, which scripts cannot set.
int addComboItem(IGUIElement* e, const ScriptString* text) { return int(comboOf(e)->addItem(textOf(text).c_str(), 0)); }

void removeComboItem(IGUIElement* e, int index)
{
    // The conversion cannot wrap here, because comboItemExists has already refused negative
    // indices.
    if (comboItemExists(e, index))
        comboOf(e)->removeItem(unsigned(index));
}

ScriptString* getComboItem(IGUIElement* e, int index)
{
    // Like getListItem, this returns a copy in a new string object, or null after the exception.
    return comboItemExists(e, index) ? new ScriptString(std::wstring(comboOf(e)->getItem(unsigned(index)))) : nullptr;
}

int getComboItemCount(IGUIElement* e) { return int(comboOf(e)->getItemCount()); }
void clearCombo(IGUIElement* e) { comboOf(e)->clear(); }

// --- GuiTable ---

IGUITable* tableOf(IGUIElement* e) { return static_cast<IGUITable*>(e); }

// Takes column before row, the order in which scripts pass them. Both must be in range: with 3
// columns and 2 rows, column 2 and row 1 pass, while column 2 and row 2 fail.
bool cellExists(IGUIElement* e, unsigned column, unsigned row)
{
    if (column < unsigned(tableOf(e)->getColumnCount()) && row < unsigned(tableOf(e)->getRowCount()))
        return true;
    setScriptException("Accessed element outside of the table");
    return false;
}

// `limit`: one past the last index the method takes (the count, or one more where it inserts).
bool indexWithin(unsigned index, int limit, const char* failure)
{
    // The sign test comes first because a negative limit converted to unsigned would be huge and
    // let nearly any index through. A limit of 0 refuses everything.
    if (limit > 0 && index < unsigned(limit))
        return true;
    setScriptException(failure);
    return false;
}
// Shared by the callers of indexWithin, so that a bad column reads the same to a script whichever
// method it called.
constexpr const char* noColumn = "Accessed column not in table";
constexpr const char* noRow = "Accessed row not in table";

IGUIElement* makeTable(const recti& rectangle, bool drawBackground, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // The table takes the same path as the other widgets: created under its parent, then adopted
    // for its id and first handle.
    return adoptScriptElement(gui->addTable(rectangle, parent, -1, drawBackground), false);
}

void appendColumn(IGUIElement* e, const ScriptString* caption)
{
    IGUITable* table = tableOf(e);
    table->addColumn(textOf(caption).c_str());
    // Runs after addColumn, when the new column is the last one: a table that had 2 columns now
    // counts 3, and the index is 2.
    applyTableSortability(table, unsigned(table->getColumnCount() - 1));
}

void insertColumn(IGUIElement* e, const ScriptString* caption, unsigned column)
{
    IGUITable* table = tableOf(e);
    // One more than the count is allowed, since inserting after the last column is valid: with 3
    // columns, 0 to 3 pass.
    if (!indexWithin(column, table->getColumnCount() + 1, noColumn))
        return;
    // The widget's index is signed and -1 there means append, so the value is checked as unsigned
    // before this conversion.
    table->addColumn(textOf(caption).c_str(), irr::s32(column));
    // The inserted column now sits at the requested index, so that index is used and not the last
    // one as in appendColumn.
    applyTableSortability(table, column);
}

// Inserting at the row count appends: with 5 rows, numbered 0 to 4, the new one gets index 5.
void appendRow(IGUIElement* e) { tableOf(e)->addRow(unsigned(tableOf(e)->getRowCount())); }

void insertRow(IGUIElement* e, unsigned row)
{
    // The limit is again one past the count, so a script can insert at the end; an empty table
    // accepts only row 0.
    if (indexWithin(row, tableOf(e)->getRowCount() + 1, noRow))
        tableOf(e)->addRow(row);
}

void setCellColor(IGUIElement* e, unsigned column, unsigned row, SColor colour)
{
    // The guard takes column then row, but the widget's cell methods take row then column. Both
    // are integers, so a mix-up would compile and address the wrong cell.
    if (cellExists(e, column, row))
        tableOf(e)->setCellColor(row, column, colour);
}

void setCellText(IGUIElement* e, unsigned column, unsigned row, const ScriptString* text)
{
    if (cellExists(e, column, row))
        tableOf(e)->setCellText(row, column, textOf(text).c_str());
}

ScriptString* getCellText(IGUIElement* e, unsigned column, unsigned row)
{
    // Row comes first for the widget here too. The cell's text is copied into a new string object,
    // and a cell outside the table gives null with the exception.
    return cellExists(e, column, row) ? new ScriptString(std::wstring(tableOf(e)->getCellText(row, column)))
                                      : nullptr;
}

int getSelectedRow(IGUIElement* e) { return tableOf(e)->getSelected(); }
// The row goes to the widget as a signed value without indexWithin, as selecting -1 stands for no
// row.
void setSelectedRow(IGUIElement* e, int row) { tableOf(e)->setSelected(row); }
int getRowCount(IGUIElement* e) { return tableOf(e)->getRowCount(); }
int getColCount(IGUIElement* e) { return tableOf(e)->getColumnCount(); }

void setColWidth(IGUIElement* e, unsigned column, unsigned width)
{
    // No extra position is allowed here, unlike in insertColumn: the column must already exist.
    if (indexWithin(column, tableOf(e)->getColumnCount(), noColumn))
        tableOf(e)->setColumnWidth(column, width);
}

void clearRows(IGUIElement* e) { tableOf(e)->clearRows(); }
// Removes the columns as well as the rows, while clearRows keeps the columns.
void clearTable(IGUIElement* e) { tableOf(e)->clear(); }

bool isRowVisible(IGUIElement* e, unsigned row)
{
    // The && stops at a bad index, so the visibility test and the skin lookup run only for a row
    // that exists; the script gets false together with the exception.
    return indexWithin(row, tableOf(e)->getRowCount(), noRow)
           && isTableRowVisible(tableOf(e), row, scriptGui()->getSkin());
}

void removeRow(IGUIElement* e, unsigned row)
{
    if (indexWithin(row, tableOf(e)->getRowCount(), noRow))
        tableOf(e)->removeRow(row);
}

// Acts on the table as a whole. Columns added afterwards go through applyTableSortability in
// appendColumn and insertColumn.
void setSortable(IGUIElement* e, bool sortable) { setTableSortable(tableOf(e), sortable); }

} // namespace

void registerListBoxScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiListBox", "@ f(const recti &in, bool, GuiElement@+)", asFUNCTION(makeListBox));
    // The two addItem overloads are bound to differently named functions, because asFUNCTION
    // cannot choose between C++ overloads. The methods marked const, some setters among them, can
    // also be called through a const handle.
    registerScriptMethods(engine, "GuiListBox",
                          {
                              {"void addItem(const string@+)", asFUNCTION(addListItem)},
                              {"void addItem(const string@+, uint)", asFUNCTION(addListItemWithId)},
                              {"void removeItem(uint)", asFUNCTION(removeListItem)},
                              {"string@ getItem(uint) const", asFUNCTION(getListItem)},
                              {"uint getItemID(uint) const", asFUNCTION(getItemId)},
                              {"void setItemID(uint, uint)", asFUNCTION(setItemId)},
                              {"void setItem(uint, const string@+)", asFUNCTION(setListItem)},
                              {"uint getItemCount() const", asFUNCTION(getListItemCount)},
                              {"int getSelected() const", asFUNCTION(getListSelected)},
                              {"void setSelected(int) const", asFUNCTION(setListSelected)},
                              {"void clear()", asFUNCTION(clearList)},
                              {"int getHovered() const", asFUNCTION(getHovered)},
                              {"void setItemOverrideColor(uint, Color) const", asFUNCTION(setItemOverrideColor)},
                              {"void clearItemOverrideColor(uint) const", asFUNCTION(clearItemOverrideColor)},
                          });
}

void registerComboBoxScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiComboBox", "@ f(const recti &in, GuiElement@+)", asFUNCTION(makeComboBox));
    // Item indices are int here but uint for the list box; the C++ parameters follow suit, and
    // comboItemExists relies on seeing the sign.
    registerScriptMethods(engine, "GuiComboBox",
                          {
                              {"int getSelected() const", asFUNCTION(getComboSelected)},
                              {"void setSelected(int)", asFUNCTION(setComboSelected)},
                              {"int addItem(const string@+)", asFUNCTION(addComboItem)},
                              {"void removeItem(int)", asFUNCTION(removeComboItem)},
                              {"string@ getItem(int)", asFUNCTION(getComboItem)},
                              {"int getItemCount() const", asFUNCTION(getComboItemCount)},
                              {"void clear()", asFUNCTION(clearCombo)},
                          });
}

void registerTableScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiTable", "@ f(const recti &in, bool, GuiElement@+)", asFUNCTION(makeTable));
    // Each shorter addColumn and addRow appends, and the form with a uint inserts at that index.
    // The cell methods list column before row, matching the C++ functions and not the widget.
    registerScriptMethods(engine, "GuiTable",
                          {
                              {"void addColumn(const string@)", asFUNCTION(appendColumn)},
                              {"void addColumn(const string@, uint)", asFUNCTION(insertColumn)},
                              {"void addRow()", asFUNCTION(appendRow)},
                              {"void addRow(uint)", asFUNCTION(insertRow)},
                              {"void setCellColor(uint, uint, Color)", asFUNCTION(setCellColor)},
                              {"void setCellText(uint, uint, const string@)", asFUNCTION(setCellText)},
                              {"string@ getCellText(uint, uint) const", asFUNCTION(getCellText)},
                              {"int getSelectedRow() const", asFUNCTION(getSelectedRow)},
                              {"void setSelectedRow(int)", asFUNCTION(setSelectedRow)},
                              {"int getRowCount() const", asFUNCTION(getRowCount)},
                              {"int getColCount() const", asFUNCTION(getColCount)},
                              {"void setColWidth(uint, uint)", asFUNCTION(setColWidth)},
                              {"void clearRows()", asFUNCTION(clearRows)},
                              {"void clear()", asFUNCTION(clearTable)},
                              {"bool isRowVisible(uint) const", asFUNCTION(isRowVisible)},
                              {"void removeRow(uint)", asFUNCTION(removeRow)},
                              {"void setSortable(bool)", asFUNCTION(setSortable)},
                          });
}
