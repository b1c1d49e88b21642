// Places every part the played empire may build, one a cell, and tells whether each cell shows the part's whole name
// inside the cell.
import void openDesigner() from "designer";
import void clearDesign() from "designer";
import bool pickHull(const string &in) from "designer";
import bool pickPart(const string &in) from "designer";
import void clickCell(int, int) from "designer";
import GuiStaticText@ cellLabel(int, int) from "designer";

const int columns = 9, rows = 5;
bool told = false;

void tell(const string &in what) {
	print("probe: " + what);
}

// Every part the empire may build, one a cell: its name shown whole, and inside its cell.
void labels() {
	clearDesign();
	Empire@ emp = getActiveEmpire();
	int cell = 0;
	for (uint i = 0; i < getSubSystemCount() && cell < columns * rows; ++i) {
		const subSystemDef@ def = getSubSystemDef(i);
		if (def is null || def.hasTag("Structure") || def.hasTag("Hull") || !emp.subSysUnlocked(def))
			continue;
		pickPart(getSubSystemReferenceName(def.ID));
		clickCell(cell % columns, cell / columns);
		GuiStaticText@ label = cellLabel(cell % columns, cell / columns);
		dim2di room = label.getSize();
		pos2di at = label.getPosition();
		dim2di cellRoom = label.getParent().getSize();
		bool inside = at.x >= 0 && at.y >= 0 && at.x + room.width <= cellRoom.width && at.y + room.height <= cellRoom.height;
		bool fits = label.getTextWidth() <= room.width && label.getTextHeight() <= room.height;
		tell("label " + def.getName() + ": [" + label.getText() + "] fits " + (fits && inside ? "true" : "false"));
		++cell;
	}
}

void tick(float time) {
	if (told || getActiveEmpire() is null || getActiveEmpire().getSubSysDataCnt() == 0)
		return;
	openDesigner();
	pickHull("Hull");
	labels();
	tell("done");
	told = true;
}
