// The tutorial's galaxy: nine systems laid by hand in a small cluster. The player's home is always the first system
// and the first computer empire's the third, which has no system nearer than the player's: the two empires are in
// touch within the first minutes. A free temperate world circles just outside each homeworld, so the first
// colony is a short flight. Only the stars, the other systems' worlds and their orbits are drawn from the seed.
// Game settings read: none (the cluster always has nine systems).

const float tau = 6.2831853f;

// Where the systems lie; the player's home first, the neighbour's third.
const float[] systemX = {0.f, -1600.f, 2200.f, -1900.f, -400.f, 300.f, -3200.f, 1900.f, 2100.f};
const float[] systemZ = {0.f, 900.f, 0.f, -900.f, -2000.f, 2100.f, 100.f, -2600.f, 2700.f};
const uint playerHome = 0;
const uint neighbourHome = 2;

System@[] systems;
uint nextOtherHome = 0;

void makeMap(Galaxy@ galaxy) {
	systems.resize(0);
	nextOtherHome = 0;
	for (uint i = 0; i < systemX.length(); ++i) {
		System@ system = makeSystemAt(galaxy, vector(systemX[i], randomf(-200.f, 200.f), systemZ[i]));
		systems.resize(systems.length() + 1);
		@systems[systems.length() - 1] = system;
		if (i != playerHome && i != neighbourHome)
			addWorlds(system, i);
	}
}

void createEnvironment(vector low, vector high) {
	for (int i = 0; i < 6; ++i) {
		Color tint(uint8(randomf(80.f, 150.f)), uint8(randomf(60.f, 110.f)), uint8(randomf(110.f, 200.f)), 255);
		vector at(randomf(-3000.f, 4000.f), randomf(-300.f, 300.f), randomf(-2500.f, 2500.f));
		createGalaxyGasSprite("galaxy_gas", randomf(4000.f, 8000.f), at, tint, 3000.f);
	}
}

System@ makeSystemAt(Galaxy@ galaxy, vector position) {
	System_Desc desc;
	desc.Position = position;
	desc.StartRadius = 150.f;
	desc.AutoStar = false;
	System@ system = makeSystem(galaxy, desc);
	Star_Desc star;
	star.Radius = randomf(30.f, 55.f);
	star.Temperature = randomf(4000.f, 9000.f);
	star.Brightness = 1.f;
	system.makeStar(star);
	return system;
}

// One to three worlds; every other system has a temperate one worth settling.
void addWorlds(System@ system, uint index) {
	string[] kinds = {"barren", "volcanic", "gas_giant"};
	if (index % 2 == 1)
		kinds[0] = "temperate";
	float orbit = 180.f;
	for (uint i = 0; i < 1 + index % 3; ++i) {
		orbit += randomf(90.f, 140.f);
		addWorld(system, kinds[i], kinds[i] == "gas_giant" ? 13.f : 6.f, orbit);
	}
}

// A world on its orbit; a negative start is a random place on it.
Planet@ addWorld(System@ system, const string &in kind, float radius, float orbit, float start = -1.f) {
	Planet_Desc world;
	world.setPlanetType(getPlanetTypeID(kind));
	world.PlanetRadius = radius;
	Orbit_Desc path;
	path.Radius = orbit;
	path.PosInYear = start;
	path.DaysPerYear = randomf(14.f, 24.f);
	world.setOrbit(path);
	return system.makePlanet(world);
}

// The player's homeworld in the first system, the computer empires' in the third and then wherever the game chose.
System@ homeFor(System@ given, Empire@ owner) {
	if (systems.length() <= neighbourHome)
		return given;
	if (owner is getPlayerEmpire())
		return systems[playerHome];
	if (nextOtherHome++ == 0)
		return systems[neighbourHome];
	return given;
}

// A peopled temperate world with what it starts with built on it, a free temperate world just outside it, and a
// scout pair, a colony ship and a frigate beside it. Space itself gets none.
Planet@ setupHomeworld(System@ given, Empire@ owner) {
	if (!owner.isValid())
		return null;
	System@ system = homeFor(given, owner);
	Planet_Desc desc;
	desc.setPlanetType(getPlanetTypeID("temperate"));
	desc.PlanetRadius = 8.f;
	desc.RandomConditions = false;
	Orbit_Desc path;
	path.Radius = 400.f;
	path.PosInYear = 0.f; // where the starting ships are made
	path.DaysPerYear = 30.f;
	desc.setOrbit(path);
	Planet@ home = system.makePlanet(desc);
	home.toObject().setOwner(owner);
	if (owner.getShipSet().length() == 0)
		owner.setRandomShipSet(); // before its first ship: the set decides how every ship of the empire looks
	home.modMaxPopulation(40.f);
	home.modPopulation(20.f);
	string[] built = {"City", "City", "Farm", "Factory", "Mine", "ResearchLab", "Shipyard"};
	for (uint i = 0; i < built.length(); ++i) {
		const subSystemDef@ structure = getSubSystemDefByName(built[i]);
		if (structure !is null)
			home.addStructure(structure);
	}
	// Laid apart from the homeworld and from each other, so that each is easy to pick out on the system's map.
	addWorld(system, "temperate", 6.f, 560.f, 0.12f);
	addWorld(system, "barren", 5.f, 700.f, 0.55f);
	string[] ships = {"Scout", "Scout", "Colony Ship", "Frigate"};
	for (uint i = 0; i < ships.length(); ++i) {
		const HullLayout@ design = owner.getShipLayout(ships[i]);
		if (design is null)
			continue;
		Hull_Desc ship;
		ship.set_hull(design);
		@ship.Owner = owner;
		ship.Position = vector(440.f + 15.f * float(i), 0.f, 0.f);
		system.makeShip(ship);
	}
	return home;
}
