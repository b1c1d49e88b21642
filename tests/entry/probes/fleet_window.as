// Drives the fleet window with the player's starting ships (the null device has no selection): a fleet formed from
// one ship, another ship added, the fleet renamed and selected, then broken up; the window opened and closed.
import void openFleets() from "fleets";
import void closeFleets() from "fleets";
import bool isFleetsOpen() from "fleets";
import bool chooseFleet(const string &in name) from "fleets";
import string chosenFleetRow() from "fleets";
import string typedFleetName() from "fleets";
import void formFleetOf(Object@[]& ships) from "fleets";
import void addShips(Object@[]& ships) from "fleets";
import void renameFleet(const string &in name) from "fleets";
import void selectFleet() from "fleets";
import void disbandFleet() from "fleets";

int step = 0;
Object@[] ships;

// The player's ships (hulled objects), in the order the systems list them.
void findShips(const Empire@ player) {
	ships.resize(0);
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		objects.prepare(getSystem(s));
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ object = objects.getChild(i);
			if (object !is null && object.getOwner() is player && object.toHulledObj() !is null) {
				ships.resize(ships.length() + 1);
				@ships[ships.length() - 1] = object;
			}
		}
	}
	objects.prepare(null);
}

string fleetOf(Object@ ship) {
	Fleet@ fleet = ship.toHulledObj().getFleet();
	return fleet is null ? "none" : fleet.getName();
}

string yes(bool value) {
	return value ? "true" : "false";
}

void tick(float time) {
	Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	if (step == 0) {
		findShips(player);
		if (ships.length() < 2)
			return;
		openFleets();
		print("probe: open " + yes(isFleetsOpen()));
		print("probe: fleets at start " + player.getFleetCount());
		Object@[] first = {ships[0]};
		formFleetOf(first);
		step = 1;
	} else if (step == 1) {
		if (player.getFleetCount() == 0)
			return;
		Fleet@ fleet = player.getFleet(0);
		print("probe: formed " + yes(fleet.getCommander() is ships[0]));
		print("probe: chosen " + yes(chooseFleet(fleet.getName())));
		print("probe: typed after choosing '" + typedFleetName() + "'");
		Object@[] second = {ships[1]};
		addShips(second);
		step = 2;
	} else if (step == 2) {
		Fleet@ fleet = player.getFleet(0);
		if (fleet.getMemberCount() == 0)
			return;
		renameFleet("Home Guard");
		step = 3;
	} else if (step == 3) {
		if (player.getFleet(0).getName() != "Home Guard")
			return;
		print("probe: row " + chosenFleetRow());
		selectObject(null);
		selectFleet();
		print("probe: selected " + getSelectedObjectCount());
		disbandFleet();
		step = 4;
	} else if (step == 4) {
		if (player.getFleetCount() != 0)
			return;
		print("probe: after break-up " + fleetOf(ships[0]) + " " + fleetOf(ships[1]));
		print("probe: row after break-up '" + chosenFleetRow() + "'");
		closeFleets();
		step = 5;
	} else if (step == 5) {
		print("probe: open after close " + yes(isFleetsOpen()));
		print("probe: done");
		step = 6;
	}
}
