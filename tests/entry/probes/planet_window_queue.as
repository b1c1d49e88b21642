// Drives the planet window on the player's homeworld through what its buttons do: queue Scouts, move, remove,
// repeat, pause, build and remove a structure, choose the governor. Prints the queue as the planet holds it.
import void openPlanetWindow(Object@ planet) from "planet_window";
import void closeWindow() from "planet_window";
import void queueShips(const string &in name, uint count) from "planet_window";
import void setCount(uint count) from "planet_window";
import void selectQueued(int index) from "planet_window";
import void moveSelected(int by) from "planet_window";
import void removeQueued() from "planet_window";
import void setRepeat(bool on) from "planet_window";
import void setPause(bool on) from "planet_window";
import void setGovernor(bool on) from "planet_window";
import void chooseGovernor(int index) from "planet_window";
import void chooseStructure(const string &in name) from "planet_window";
import void buildChosenStructure() from "planet_window";
import void selectStructure(int index) from "planet_window";
import void removeChosenStructure() from "planet_window";
import uint queueLineCount() from "planet_window";
import string@ queueLine(uint index) from "planet_window";

Object@ home;
uint step = 0;

Object@ findHome() {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return null;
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

// The planet's own queue, read from the planet.
void printQueue(const string &in when) {
	string text = when + ":";
	for (uint i = 0; i < home.getConstructionQueueSize(); ++i)
		text += " [" + home.getConstructionName(i) + "]";
	print("probe: " + text);
}

void tick(float time) {
	switch (step) {
	case 0:
		@home = findHome();
		if (home is null)
			return;
		openPlanetWindow(home);
		break;
	case 1:
		setGovernor(false);
		setPause(true);
		home.clearBuildQueue();
		print("probe: paused " + (home.getPauseQueue() ? "yes" : "no"));
		// What the empire may build is known from its first day.
		print("probe: may build " + (getActiveEmpire().getSubSysDataCnt() > 0 ? "something" : "nothing"));
		break;
	case 2:
		setCount(2);
		queueShips("Scout", 2);
		queueShips("Frigate", 1);
		printQueue("queued");
		break;
	case 3:
		print("probe: window lines " + queueLineCount());
		selectQueued(2);
		moveSelected(-1);
		printQueue("moved up");
		break;
	case 4:
		selectQueued(0);
		removeQueued();
		printQueue("removed first");
		break;
	case 5:
		setRepeat(true);
		print("probe: repeat " + (home.getRepeatQueue() ? "yes" : "no"));
		setRepeat(false);
		print("probe: repeat " + (home.getRepeatQueue() ? "yes" : "no"));
		setPause(false);
		print("probe: paused " + (home.getPauseQueue() ? "yes" : "no"));
		setPause(true);
		break;
	case 6: {
		home.clearBuildQueue();
		setCount(1);
		chooseStructure("Farm");
		buildChosenStructure();
		printQueue("structure queued");
		Planet@ planet = home;
		print("probe: structures " + planet.getStructureCount());
		selectStructure(0);
		removeChosenStructure();
		print("probe: structures " + planet.getStructureCount());
		break;
	}
	case 7: {
		chooseGovernor(1);
		Planet@ planet = home;
		print("probe: governor " + planet.getGovernorType() + " " + (planet.usesGovernor() ? "on" : "off"));
		break;
	}
	case 8:
		if (queueLineCount() > 0)
			print("probe: window first line " + queueLine(0));
		closeWindow();
		print("probe: done");
		break;
	default:
		return;
	}
	++step;
}
