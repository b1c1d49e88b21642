// Builds a design part by part in the designer, one step a tick, and tells what the window shows against what the
// design library says of the saved design.
import void openDesigner() from "designer";
import void closeDesigner() from "designer";
import bool isDesignerOpen() from "designer";
import void clearDesign() from "designer";
import bool pickHull(const string &in) from "designer";
import bool pickPart(const string &in) from "designer";
import void clickCell(int, int) from "designer";
import bool rescale(float) from "designer";
import bool removeSelected() from "designer";
import void setDesignName(const string &in) from "designer";
import bool saveDesign() from "designer";
import bool openDesignNamed(const string &in) from "designer";
import bool toggleDesignObsolete(const string &in) from "designer";
import string shownFigures() from "designer";
import string shownRuleError() from "designer";
import string shownNotice() from "designer";
import HullStats@ shownFiguresStats() from "designer";

uint step = 0;
HullStats@ beforeSaving;
int firstRevision = -1;

const HullLayout@ designNamed(const string &in name) {
	Empire@ emp = getActiveEmpire();
	for (uint i = 0; i < emp.getShipLayoutCnt(); ++i) {
		const HullLayout@ layout = emp.getShipLayout(i);
		if (layout.getName() == name && layout.get_supercededBy() is null)
			return layout;
	}
	return null;
}

string yes(bool b) {
	return b ? "true" : "false";
}

void tell(const string &in what) {
	print("probe: " + what);
}

void compare(const string &in what, HullStats@ shown, HullStats@ library) {
	if (shown is null || library is null) {
		tell(what + " missing");
		return;
	}
	bool same = abs(shown.getHint("Mass") - library.getHint("Mass")) < 0.001f
		&& abs(shown.getHint("Offense") - library.getHint("Offense")) < 0.001f
		&& abs(shown.getHint("Thrust") - library.getHint("Thrust")) < 0.001f
		&& abs(shown.getCost("Metals") - library.getCost("Metals")) < 0.001f
		&& abs(shown.spaceTaken - library.spaceTaken) < 0.001f;
	tell(what + (same ? " same" : " differ"));
}

void tick(float time) {
	if (getActiveEmpire() is null)
		return;
	// The empire learns which parts it may build in its first update.
	if (getActiveEmpire().getSubSysDataCnt() == 0)
		return;
	switch (step++) {
	case 0:
		openDesigner();

		tell("open " + yes(isDesignerOpen()));
		break;
	case 1:
		clearDesign();
		tell("hull " + yes(pickHull("Hull")));
		tell("error after hull [" + shownRuleError() + "]");
		break;
	case 2:
		tell("part Engine " + yes(pickPart("Engine")));
		clickCell(1, 2);
		tell("part Autocannon " + yes(pickPart("Autocannon")));
		clickCell(7, 1);
		clickCell(7, 3);
		tell("part Armor " + yes(pickPart("Armor")));
		break;
	case 3: {
		HullStats@ stats = shownFiguresStats();
		tell("mass shown " + yes(shownFigures().find(standardize(stats.getHint("Mass"))) >= 0));
		tell("damage shown " + yes(shownFigures().find(standardize(stats.getHint("Offense"))) >= 0));
		// The engine grows past the hull's room: the design library's space rule.
		pickPart("");
		clickCell(1, 2);
		for (uint i = 0; i < 40; ++i)
			rescale(0.05f);
		tell("error [" + shownRuleError() + "]");
		tell("figures while broken [" + shownFigures() + "]");
		break;
	}
	case 4:
		for (uint i = 0; i < 40; ++i)
			rescale(-0.05f);
		tell("error after shrinking [" + shownRuleError() + "]");
		tell("part Sensors " + yes(pickPart("Sensors")));
		clickCell(4, 0);
		@beforeSaving = shownFiguresStats();
		setDesignName("Test Frigate");
		tell("saved " + yes(saveDesign()));
		tell("notice " + shownNotice());
		break;
	case 5: {
		const HullLayout@ saved = designNamed("Test Frigate");
		tell("design found " + yes(saved !is null));
		if (saved is null)
			break;
		tell("design parts " + saved.getSubSysCnt());
		compare("figures against the library", beforeSaving, saved.getStats());
		tell("opened " + yes(openDesignNamed("Test Frigate")));
		firstRevision = saved.get_revision();
		// A third autocannon in place of the sensors.
		pickPart("");
		clickCell(4, 0);
		removeSelected();
		pickPart("Autocannon");
		clickCell(6, 2);
		tell("revised " + yes(saveDesign()));
		break;
	}
	case 6: {
		const HullLayout@ revised = designNamed("Test Frigate");
		if (revised is null)
			break;
		tell("revision parts " + revised.getSubSysCnt());
		tell("revision has sensors " + yes(revised.hasSystemWithTag("Sensors")));
		tell("next revision " + yes(revised.get_revision() == firstRevision + 1));
		tell("obsolete toggled " + yes(toggleDesignObsolete("Test Frigate")));
		break;
	}
	case 7: {
		const HullLayout@ marked = designNamed("Test Frigate");
		tell("obsolete " + yes(marked !is null && marked.get_obsolete()));
		setDesignName("");
		tell("saved without a name " + yes(saveDesign()));
		closeDesigner();
		tell("open after closing " + yes(isDesignerOpen()));
		tell("done");
		break;
	}
	}
}
