// Picks parts and clicks cells as the designer's buttons do, one case a tick, and tells what the grid and the hand
// show after each.
import void openDesigner() from "designer";
import void clearDesign() from "designer";
import bool pickHull(const string &in) from "designer";
import bool pickPart(const string &in) from "designer";
import bool clickPart(const string &in) from "designer";
import void clickCell(int, int) from "designer";
import string shownHand() from "designer";
import string shownNotice() from "designer";
import string placedAt(int, int) from "designer";

// Each case: its name, then its steps: "p<name>" clicks the part's button, "c<column><row>" the cell.
const array<array<string>> cases = {
	{"same part twice", "pEngine", "c12", "pEngine", "c22"},
	{"part kept", "pAutocannon", "c71", "c73"},
	{"taken cell", "pEngine", "c12", "pAutocannon", "c12"},
	{"nothing in hand", "c40"},
	{"hand names the part", "pSensors"}};
const int columns = 9, rows = 5;

uint step = 0;

void tell(const string &in what) {
	print("probe: " + what);
}

void run(const array<string>& steps) {
	clearDesign();
	pickPart("");
	for (uint i = 1; i < steps.length(); ++i) {
		if (steps[i][0] == 112) // 'p'
			clickPart(steps[i].substr(1, steps[i].length() - 1));
		else
			clickCell(int(steps[i][1]) - 48, int(steps[i][2]) - 48);
	}
	string placed;
	for (int row = 0; row < rows; ++row)
		for (int column = 0; column < columns; ++column)
			if (placedAt(column, row).length() > 0)
				placed += " " + column + "," + row + "=" + placedAt(column, row);
	tell(steps[0] + ":" + placed + " | hand " + shownHand() + " | notice " + shownNotice());
}

void tick(float time) {
	if (getActiveEmpire() is null || getActiveEmpire().getSubSysDataCnt() == 0)
		return;
	if (step == 0) {
		openDesigner();
		pickHull("Hull");
	} else if (step <= cases.length()) {
		run(cases[step - 1]);
	} else {
		tell("done");
		step = 1000;
	}
	++step;
}
