// The battle test map: one starless system (nothing warm in view but the fire). The player's homeworld stands still
// at (250, 0, 0), where the opening view looks down on it from 600 units away, tilted 40 degrees from straight down;
// the first computer empire's is far across the system. The two are at war from the start. The player has four
// frigates and the enemy one, 480 units from the homeworld on the line the camera looks along (120 units before the
// camera): the player's on the left of the screen, the enemy on the right, 50 to 70 units apart and inside their
// guns' reach. The lone frigate is soon destroyed, and then nothing fires any more. The empires wear fixed cool
// colours (deep blue and teal), so that nothing warm on the screen comes from their marks in the interface.
const vector battlePoint = vector(250.f, 367.7f, 308.5f); // 480 x (0, sin 50, cos 50) from the homeworld
const vector screenUp = vector(0.f, 0.643f, -0.766f);     // (0, cos 50, -sin 50)

void makeMap(Galaxy@ galaxy) {
	System_Desc desc;
	desc.Position = vector(0.f, 0.f, 0.f);
	desc.AutoStar = false;
	makeSystem(galaxy, desc);
}

Planet@ makeHome(System@ system, Empire@ owner, const vector &in offset) {
	Planet_Desc desc;
	desc.setPlanetType(getPlanetTypeID("temperate"));
	desc.PlanetRadius = 60.f;
	desc.RandomConditions = false;
	Orbit_Desc place;
	place.IsStatic = true;
	place.Offset = offset;
	desc.setOrbit(place);
	Planet@ home = system.makePlanet(desc);
	home.toObject().setOwner(owner);
	home.modMaxPopulation(40.f);
	home.modPopulation(20.f); // settled: never abandoned
	return home;
}

void makeSquadron(System@ system, Empire@ owner, float side, int ships) {
	const HullLayout@ design = owner.getShipLayout("Frigate");
	if (design is null) {
		print("battle map: no frigate design for " + owner.getName());
		return;
	}
	for (int i = 0; i < ships; ++i) {
		Hull_Desc ship;
		ship.set_hull(design);
		@ship.Owner = owner;
		ship.Position = battlePoint + vector(side * (25.f + float(i % 2) * 10.f), 0.f, 0.f) +
			screenUp * (float(i / 2) * 16.f - 8.f);
		system.makeShip(ship);
	}
}

Planet@ setupHomeworld(System@ system, Empire@ owner) {
	if (!owner.isValid())
		return null;
	Empire@ player = getPlayerEmpire();
	if (owner is player) {
		owner.color = Color(255, 47, 127, 232);
		Planet@ home = makeHome(system, owner, vector(250.f, 0.f, 0.f));
		makeSquadron(system, owner, -1.f, 4);
		print("battle map: player's homeworld " + home.toObject().uid);
		return home;
	}
	if (!owner.isAI() || owner.isEnemy(player))
		return null;
	owner.color = Color(255, 31, 194, 194);
	Planet@ home = makeHome(system, owner, vector(-1500.f, 0.f, 0.f)); // far out of everyone's reach
	owner.setEnemy(player, true);
	makeSquadron(system, owner, 1.f, 1);
	print("battle map: " + owner.getName() + " at war with the player");
	return home;
}
