// The multi-build choices of the right-click menu and the docked ships' window: how many Scouts on the homeworld,
// Frigates over the home system, Farms on the homeworld; the docked window on a ship and on a foreign planet.
import void multiBuildAt(Object@ at, const HullLayout@ layout) from "planet_window";
import void multiBuildInSystem(System@ system, const HullLayout@ layout) from "planet_window";
import void multiBuildStructure(Planet@ planet, const subSystemDef@ def) from "planet_window";
import void openDockedWindow(Object@ obj) from "planet_window";
import void setMultiCount(uint count) from "build_count";
import void multiBuild() from "build_count";

Object@ home;
Object@ ship;
Object@ foreign;
uint step = 0;

const HullLayout@ design(const string &in name) {
	const Empire@ player = getActiveEmpire();
	for (uint i = 0; i < player.getShipLayoutCnt(); ++i)
		if (player.getShipLayout(i).getName() == name)
			return player.getShipLayout(i);
	return null;
}

bool find() {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return false;
	SysObjList list;
	for (uint s = 0; s < getSystemCount(); ++s) {
		list.prepare(getSystem(s));
		for (uint i = 0; i < list.childCount; ++i) {
			Object@ obj = list.getChild(i);
			if (obj is null)
				continue;
			bool mine = obj.getOwner() is player;
			if (obj.toPlanet() !is null && mine && home is null)
				@home = obj;
			else if (obj.toPlanet() !is null && !mine && foreign is null)
				@foreign = obj;
			else if (obj.toHulledObj() !is null && mine && ship is null)
				@ship = obj;
		}
	}
	list.prepare(null);
	return home !is null && ship !is null && foreign !is null;
}

void printQueue(const string &in when) {
	string text = when + ":";
	for (uint i = 0; i < home.getConstructionQueueSize(); ++i)
		text += " [" + home.getConstructionName(i) + "]";
	print("probe: " + text);
}

void tick(float time) {
	switch (step) {
	case 0:
		if (!find())
			return;
		home.setPauseQueue(true);
		home.clearBuildQueue();
		break;
	case 1:
		multiBuildAt(home, design("Scout"));
		setMultiCount(3);
		multiBuild();
		printQueue("at");
		home.clearBuildQueue();
		break;
	case 2:
		multiBuildInSystem(home.getCurrentSystem(), design("Frigate"));
		setMultiCount(2);
		multiBuild();
		printQueue("in system");
		home.clearBuildQueue();
		break;
	case 3:
		multiBuildStructure(home, getSubSystemDefByName("Farm"));
		setMultiCount(2);
		multiBuild();
		printQueue("structures");
		home.clearBuildQueue();
		break;
	case 4: {
		// Another empire's planet is refused: nothing is queued there.
		uint before = foreign.getConstructionQueueSize();
		multiBuildStructure(foreign, getSubSystemDefByName("Farm"));
		setMultiCount(2);
		multiBuild();
		print("probe: foreign queue grew " + (foreign.getConstructionQueueSize() > before ? "yes" : "no"));
		break;
	}
	case 5:
		openDockedWindow(ship);
		openDockedWindow(foreign);
		print("probe: docked windows opened");
		print("probe: done");
		break;
	default:
		return;
	}
	++step;
}
