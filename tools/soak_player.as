// A stand-in player for the network soak (tools/run_network_soak.sh): a client builds this file as one more GUI
// module (QUORVANE_TEST_GUI_MODULE). Every game minute it sends each idle ship of the played empire to one of the
// empire's planets and queues one ship of the empire's first current design on one of its planets, in turn. It uses
// only what a player's GUI scripts use, so on a client every act travels to the host as the player's command.

const double period = 60;  // game seconds between two rounds
double nextRound = period;
uint played = 0;

void append(Object@[]& list, Object@ obj) {
	uint at = list.length();
	list.resize(at + 1);
	@list[at] = obj;
}

// The played empire's planets and movable ships, over every system.
void ownObjects(Object@[]& planets, Object@[]& ships) {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		objects.prepare(getSystem(s));
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ obj = objects.getChild(i);
			if (obj is null || !obj.isValid() || obj.getOwner() !is player)
				continue;
			if (obj.toPlanet() !is null)
				append(planets, obj);
			else if (obj.toHulledObj() !is null && obj.canMoveSelf())
				append(ships, obj);
		}
	}
	objects.prepare(null);
}

const HullLayout@ firstDesign() {
	const Empire@ player = getActiveEmpire();
	for (uint i = 0; i < player.getShipLayoutCnt(); ++i) {
		const HullLayout@ layout = player.getShipLayout(i);
		if (layout !is null && !layout.get_obsolete())
			return layout;
	}
	return null;
}

// Idle ships get a move order, each to another planet (which one shifts every round); the count given.
uint orderIdleShips(Object@[]& planets, Object@[]& ships) {
	uint given = 0;
	OrderList orders;
	for (uint i = 0; i < ships.length(); ++i) {
		if (!orders.prepare(ships[i]) || orders.getOrderCount() > 0)
			continue;
		orders.giveGotoOrder(planets[(i + played) % planets.length()], false);
		++given;
	}
	orders.prepare(null);
	return given;
}

void playRound() {
	Object@[] planets;
	Object@[] ships;
	ownObjects(planets, ships);
	if (planets.length() == 0) {
		print("Soak player: round " + played + ": no planets");
		return;
	}
	uint given = orderIdleShips(planets, ships);
	string queued = "nothing";
	const HullLayout@ design = firstDesign();
	if (design !is null) {
		Object@ yard = planets[played % planets.length()];
		yard.makeShip(design, 1);
		queued = design.getName() + " at " + yard.getName();
	}
	print("Soak player: round " + played + ": " + given + " of " + ships.length() + " ships ordered, queued "
		+ queued);
}

void tick(float seconds) {
	if (getGameTime() < nextRound)
		return;
	nextRound = getGameTime() + period;
	++played;
	playRound();
}
