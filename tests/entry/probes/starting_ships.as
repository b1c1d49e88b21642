// Watches the ships the player's empire starts with, at four times the game's speed: whether each scout leaves for
// another system, whether the colony ship settles a world, and whether the frigate holds its order to defend.
// Tells what it saw once all of it happened, or after a minute of game time.
Object@[] scouts;
vector[] scoutStarts;
bool[] scoutsLeft;
bool frigateDefends = false;
int planetsAtStart = -1;
bool settled = false;
bool told = false;

// The player's ships and planets as the systems list them now.
void survey(const Empire@ player, Object@[]& ships, int& planets) {
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		objects.prepare(getSystem(s));
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ object = objects.getChild(i);
			if (object is null || object.getOwner() !is player)
				continue;
			if (object.toPlanet() !is null)
				++planets;
			if (object.toHulledObj() !is null) {
				ships.resize(ships.length() + 1);
				@ships[ships.length() - 1] = object;
			}
		}
	}
	objects.prepare(null);
}

bool holdsOrder(Object@ ship, OrderType type) {
	OrderList orders;
	orders.prepare(ship);
	bool found = false;
	for (uint o = 0; o < orders.getOrderCount() && !found; ++o)
		found = orders.getOrder(o).getType() == type;
	orders.prepare(null);
	return found;
}

void meet(Object@[]& ships) {
	setGameSpeedFactor(4);
	for (uint i = 0; i < ships.length(); ++i) {
		string design = ships[i].toHulledObj().getHull().getName();
		if (design == "Scout") {
			scouts.resize(scouts.length() + 1);
			@scouts[scouts.length() - 1] = ships[i];
			scoutStarts.resize(scoutStarts.length() + 1);
			scoutStarts[scoutStarts.length() - 1] = ships[i].getPosition();
			scoutsLeft.resize(scoutsLeft.length() + 1);
			scoutsLeft[scoutsLeft.length() - 1] = false;
		} else if (design == "Frigate") {
			frigateDefends = holdsOrder(ships[i], OrdT_Defend);
		}
	}
}

void tick(float seconds) {
	const Empire@ player = getActiveEmpire();
	if (player is null || told)
		return;
	Object@[] ships;
	int planets = 0;
	survey(player, ships, planets);
	if (planetsAtStart < 0) {
		if (ships.length() == 0 && getGameTime() < 5)
			return;
		planetsAtStart = planets;
		meet(ships);
	}
	settled = settled || planets > planetsAtStart;
	uint left = 0;
	for (uint i = 0; i < scouts.length(); ++i) {
		scoutsLeft[i] = scoutsLeft[i] || scouts[i].getPosition().getDistanceFrom(scoutStarts[i]) > 100;
		left += scoutsLeft[i] ? 1 : 0;
	}
	if ((left < scouts.length() || !settled) && getGameTime() < 60)
		return;
	print("probe: scouts left " + left + " of " + scouts.length());
	print("probe: colony settled " + (settled ? "true" : "false"));
	print("probe: frigate defends " + (frigateDefends ? "true" : "false"));
	print("probe: done");
	told = true;
}
