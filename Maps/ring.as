// A ring galaxy: systems spaced around one wide ring about an empty centre, with gas clouds along the ring.
// Game settings read: SYSTEM_COUNT (systems to make, 150 by default) and RING_WIDTH (how many systems deep the
// ring is, 1 to 5, 2 by default).

const float tau = 6.2831853f;

const float ringSpacing = 1800.f; // distance between neighbouring systems around the ring
float ringRadius = 10000.f;
int ringWidth = 2;

// A point of the ring at `turn` (0 to 1 around it) in lane `lane` (0 is the inner edge), with some scatter.
vector ringPoint(float turn, int lane) {
	float angle = turn * tau + randomf(-0.02f, 0.02f);
	float distance = ringRadius + float(lane) * ringSpacing + randomf(-300.f, 300.f);
	return vector(cos(angle) * distance, randomf(-500.f, 500.f), sin(angle) * distance);
}

void makeMap(Galaxy@ galaxy) {
	int count = max(1, int(getGameSetting("SYSTEM_COUNT", 150.f)));
	ringWidth = clamp(int(getGameSetting("RING_WIDTH", 2.f)), 1, 5);
	int around = max(1, (count + ringWidth - 1) / ringWidth);
	ringRadius = max(ringSpacing * float(around) / tau, ringSpacing * 2.f);
	for (int i = 0; i < count; ++i)
		makeSystemAt(galaxy, ringPoint(float(i / ringWidth) / float(around), i % ringWidth));
}

void createEnvironment(vector low, vector high) {
	int clouds = clamp(int(getGameSetting("SYSTEM_COUNT", 150.f)) / 3, 8, 600);
	for (int i = 0; i < clouds; ++i) {
		Color tint(uint8(randomf(80.f, 160.f)), uint8(randomf(50.f, 110.f)), uint8(randomf(90.f, 200.f)), 255);
		createGalaxyGasSprite("galaxy_gas", randomf(6000.f, 14000.f), ringPoint(randomf(0.f, 1.f), rand(0, ringWidth - 1)),
			tint, 4000.f);
	}
}

// A star with a few plain worlds.
void makeSystemAt(Galaxy@ galaxy, vector position) {
	System_Desc desc;
	desc.Position = position;
	desc.StartRadius = 150.f;
	desc.AutoStar = false;
	System@ system = makeSystem(galaxy, desc);
	Star_Desc star;
	star.Radius = randomf(25.f, 60.f);
	star.Temperature = randomf(3000.f, 12000.f);
	star.Brightness = 1.f;
	system.makeStar(star);
	string[] kinds = {"barren", "volcanic", "temperate", "gas_giant"};
	float orbit = star.Radius * 3.f;
	for (int i = rand(1, 3); i > 0; --i) {
		orbit += randomf(80.f, 140.f);
		Planet_Desc world;
		world.setPlanetType(getPlanetTypeID(kinds[rand(0, 3)]));
		world.PlanetRadius = randomf(4.f, 9.f);
		Orbit_Desc path;
		path.Radius = orbit;
		path.Yaw = randomf(0.f, tau);
		path.DaysPerYear = randomf(8.f, 20.f);
		world.setOrbit(path);
		system.makePlanet(world);
	}
}

// Each empire's homeworld: a peopled temperate world with a city, a farm, a factory and a shipyard, and a scout
// and a colony ship beside it. Space itself gets none.
Planet@ setupHomeworld(System@ system, Empire@ owner) {
	if (!owner.isValid())
		return null;
	Planet_Desc desc;
	desc.setPlanetType(getPlanetTypeID("temperate"));
	desc.PlanetRadius = 8.f;
	desc.RandomConditions = false;
	Orbit_Desc path;
	path.Radius = 420.f;
	path.DaysPerYear = 12.f;
	desc.setOrbit(path);
	Planet@ home = system.makePlanet(desc);
	home.toObject().setOwner(owner);
	if (owner.getShipSet().length() == 0)
		owner.setRandomShipSet();
	home.modMaxPopulation(40.f);
	home.modPopulation(20.f);
	string[] built = {"City", "Farm", "Factory", "Mine", "ResearchLab", "Shipyard"};
	for (uint i = 0; i < built.length(); ++i) {
		const subSystemDef@ structure = getSubSystemDefByName(built[i]);
		if (structure !is null)
			home.addStructure(structure);
	}
	string[] ships = {"Scout", "Colony Ship"};
	for (uint i = 0; i < ships.length(); ++i) {
		const HullLayout@ design = owner.getShipLayout(ships[i]);
		if (design is null)
			continue;
		Hull_Desc ship;
		ship.set_hull(design);
		@ship.Owner = owner;
		ship.Position = vector(460.f + 15.f * float(i), 0.f, 0.f);
		system.makeShip(ship);
	}
	return home;
}
