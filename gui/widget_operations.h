// Operations on the engine's own table and edit box that their interfaces lack, built on what those interfaces
// offer.
#pragma once
#include <irrlicht/irrTypes.h>

namespace irr::gui {
class IGUITable;
class IGUIEditBox;
class IGUISkin;

//! Whether a click on a column header sorts the rows by that column (each click flips the order). Columns added
//! later follow the switch once applyTableSortability runs for them. The switch is kept in a draw-flag bit that the
//! engine's table does not draw by.
void setTableSortable(IGUITable* table, bool sortable);
bool isTableSortable(const IGUITable* table);
void applyTableSortability(IGUITable* table, u32 column);

//! Whether any of the row lies in the part of the table that shows rows (below the header, inside the scroll bars),
//! at the table's present scroll position. False for a row the table does not have. `skin`: the table's
//! environment's, whose font sets the rows' height.
bool isTableRowVisible(IGUITable* table, u32 row, IGUISkin* skin);

//! Marks the text from one character position to the other (each clamped to the text), with the cursor at the
//! second, as the player's Shift and arrow keys would. The mark lasts while the box keeps the focus.
void setEditBoxMarks(IGUIEditBox* box, u32 from, u32 to);

}
