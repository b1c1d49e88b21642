// Plays the tutorial's first six steps out of order through what the windows' buttons do, and tells after each
// action which step the tutorial shows: a step done early is passed only once those before it are, and then at once.
import void openPlanetWindow(Object@ planet) from "planet_window";
import void closeWindow() from "planet_window";
import bool chooseTarget(const string &in) from "research";
import void openDesigner() from "designer";
import void closeDesigner() from "designer";
import void clearDesign() from "designer";
import bool pickHull(const string &in) from "designer";
import bool pickPart(const string &in) from "designer";
import void clickCell(int, int) from "designer";
import void setDesignName(const string &in) from "designer";
import bool saveDesign() from "designer";
import uint tutorialStep() from "tutorial";

uint step = 0;
float waited = 0;
Object@ home;

void tell(const string &in what) {
	print("probe: " + what);
}

Object@ findHome() {
	const Empire@ player = getActiveEmpire();
	SysObjList list;
	for (uint s = 0; s < getSystemCount(); ++s) {
		list.prepare(getSystem(s));
		for (uint i = 0; i < list.childCount; ++i) {
			Object@ obj = list.getChild(i);
			if (obj !is null && obj.toPlanet() !is null && obj.getOwner() is player) {
				list.prepare(null);
				return obj;
			}
		}
	}
	list.prepare(null);
	return null;
}

const HullLayout@ designNamed(const string &in name) {
	const Empire@ player = getActiveEmpire();
	for (uint i = 0; i < player.getShipLayoutCnt(); ++i)
		if (player.getShipLayout(i).getName() == name)
			return player.getShipLayout(i);
	return null;
}

// A technology the empire sees that is not its target yet.
string otherTech() {
	ResearchWeb web;
	web.prepare(getActiveEmpire());
	int link = -1;
	const WebItem@ target = web.getActiveTech(link);
	string now = target is null ? "" : target.get_descriptor().get_id();
	string found;
	for (uint i = 0; i < getWebItemDescCount() && found.length() == 0; ++i) {
		string id = getWebItemDesc(i).get_id();
		if (id != now && web.isTechVisible(id))
			found = id;
	}
	web.prepare(null);
	return found;
}

// Every Scout of the player's is sent to the farthest system.
void sendScouts() {
	const Empire@ player = getActiveEmpire();
	System@ far = getSystem(getSystemCount() - 1);
	SysObjList list;
	OrderList orders;
	for (uint s = 0; s < getSystemCount(); ++s) {
		list.prepare(getSystem(s));
		for (uint i = 0; i < list.childCount; ++i) {
			Object@ obj = list.getChild(i);
			HulledObj@ ship = obj is null ? null : obj.toHulledObj();
			if (ship is null || obj.getOwner() !is player || ship.getHull().getName() != "Scout")
				continue;
			if (orders.prepare(obj))
				orders.giveGotoOrder(far, false, -1);
		}
	}
	orders.prepare(null);
	list.prepare(null);
}

void designShip() {
	openDesigner();
	clearDesign();
	pickHull("Hull");
	pickPart("Engine");
	clickCell(1, 2);
	pickPart("Autocannon");
	clickCell(7, 1);
	setDesignName("Probe Frigate");
	tell("design saved " + (saveDesign() ? "yes" : "no"));
	closeDesigner();
}

// One action, then a second of game frames for the tutorial to look (it looks four times a second).
void tick(float time) {
	if (getActiveEmpire() is null || getActiveEmpire().getSubSysDataCnt() == 0)
		return;
	waited += time;
	if (waited < 1.f)
		return;
	waited = 0;
	switch (step++) {
	case 0:
		@home = findHome();
		tell("start " + tutorialStep());
		home.makeShip(designNamed("Scout"), 1); // the third step first
		break;
	case 1:
		tell("queued early " + tutorialStep());
		selectObject(home);
		break;
	case 2:
		tell("selected " + tutorialStep());
		openPlanetWindow(home);
		break;
	case 3:
		tell("window opened " + tutorialStep());
		closeWindow();
		chooseTarget(otherTech()); // the sixth step before the fourth and fifth
		break;
	case 4:
		tell("research picked early " + tutorialStep());
		sendScouts();
		break;
	case 5:
		tell("scouts sent " + tutorialStep());
		designShip();
		break;
	case 6:
		tell("designed " + tutorialStep());
		tell("done");
		break;
	}
}
