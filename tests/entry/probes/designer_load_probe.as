// In a loaded game, from its first tick: the designer offers the hulls and parts the played empire may build, and a
// design built of them saves.
import void openDesigner() from "designer";
import void clearDesign() from "designer";
import bool pickHull(const string &in) from "designer";
import bool pickPart(const string &in) from "designer";
import void clickCell(int, int) from "designer";
import void setDesignName(const string &in) from "designer";
import bool saveDesign() from "designer";
import string shownRuleError() from "designer";

uint step = 0;

string yes(bool b) {
	return b ? "true" : "false";
}

void tell(const string &in what) {
	print("probe: " + what);
}

bool hasDesign(const string &in name) {
	Empire@ emp = getActiveEmpire();
	for (uint i = 0; i < emp.getShipLayoutCnt(); ++i)
		if (emp.getShipLayout(i).getName() == name)
			return true;
	return false;
}

void tick(float time) {
	if (getActiveEmpire() is null)
		return;
	switch (step++) {
	case 0:
		tell("levels known " + yes(getActiveEmpire().getSubSysDataCnt() > 0));
		openDesigner();
		clearDesign();
		tell("hull " + yes(pickHull("Hull")));
		tell("part Engine " + yes(pickPart("Engine")));
		clickCell(1, 2);
		tell("part Autocannon " + yes(pickPart("Autocannon")));
		clickCell(7, 1);
		tell("error [" + shownRuleError() + "]");
		setDesignName("Second Frigate");
		tell("saved " + yes(saveDesign()));
		break;
	case 1:
		tell("design listed " + yes(hasDesign("Second Frigate")));
		tell("done");
		break;
	}
}
