// What every map of the game makes the same way: a system with its star, planets, moons, rings, comets and
// asteroids, and each empire's homeworld with its neighbour worlds, starting structures and ships.

const float tau = 6.2831853f;

// Planets, inside out. Small rocky worlds near the star, gas giants farther away.
float addPlanets(System@ system, float firstOrbit) {
	int count = rand(1, 4);
	float orbit = firstOrbit;
	for (int i = 0; i < count; ++i) {
		orbit += randomf(70.f, 120.f);
		Planet_Desc planet;
		bool giant = orbit > firstOrbit + 250.f && randomf(0.f, 1.f) < 0.5f;
		if (giant) {
			planet.setPlanetType(getPlanetTypeID("gas_giant"));
			planet.PlanetRadius = randomf(11.f, 18.f);
		} else {
			planet.PlanetRadius = randomf(3.5f, 7.5f);
			planet.setPlanetType(getPlanetTypeID(randomf(0.f, 1.f) < 0.4f ? "barren" : "volcanic"));
			if (randomf(0.f, 1.f) < 0.25f)
				planet.setPlanetType(getPlanetTypeID("temperate"));
		}
		Orbit_Desc path;
		path.Radius = orbit;
		path.Eccentricity = randomf(1.f, 1.15f);
		path.Pitch = randomf(-0.05f, 0.05f);
		path.Yaw = randomf(0.f, tau);
		path.DaysPerYear = randomf(5.f, 20.f);
		planet.setOrbit(path);
		addMoonsAndRings(system.makePlanet(planet), giant);
	}
	return orbit;
}

// Most gas giants wear a ring; some worlds of either kind keep a moon or two.
void addMoonsAndRings(Planet@ planet, bool giant) {
	if (planet is null)
		return;
	if (giant && randomf(0.f, 1.f) < 0.6f)
		planet.addExtension("natural_ring");
	int moons = randomf(0.f, 1.f) < (giant ? 0.5f : 0.3f) ? rand(1, giant ? 2 : 1) : 0;
	for (int i = 0; i < moons; ++i)
		planet.addExtension("moon");
}

void addComets(System@ system) {
	int count = rand(1, 2);
	for (int i = 0; i < count; ++i) {
		Oddity_Desc comet;
		comet.set_id("comet");
		comet.setFloat("radius", randomf(0.8f, 1.6f));
		comet.setFloat("orb_eccentricity", randomf(3.f, 5.f));
		comet.setFloat("orb_radius", randomf(150.f, 300.f));
		system.makeOddity(comet);
	}
}

void addAsteroidBelt(System@ system, float radius) {
	int count = rand(6, 12);
	for (int i = 0; i < count; ++i) {
		Oddity_Desc rock;
		rock.set_id("asteroid");
		rock.setFloat("radius", randomf(0.5f, 2.f));
		rock.setFloat("orb_radius", radius + randomf(-15.f, 15.f));
		rock.setFloat("orb_eccentricity", randomf(1.f, 1.05f));
		rock.setFloat("orb_disc_pitch", randomf(-0.03f, 0.03f));
		rock.setFloat("orb_year_pos", float(i) / float(count));
		rock.setVector("rotation", vector(randomf(0.f, 360.f), randomf(0.f, 360.f), 0.f));
		system.makeOddity(rock);
	}
}

void makeSystemAt(Galaxy@ galaxy, vector position) {
	System_Desc desc;
	desc.Position = position;
	desc.StartRadius = 150.f;
	desc.AutoStar = false;
	System@ system = makeSystem(galaxy, desc);

	Star_Desc star;
	star.Radius = randomf(20.f, 70.f);
	star.Temperature = randomf(2500.f, 16000.f);
	star.Brightness = randomf(0.8f, 1.2f);
	system.makeStar(star);

	float outermost = addPlanets(system, star.Radius * 3.f);
	if (randomf(0.f, 1.f) < 0.3f)
		addComets(system);
	if (randomf(0.f, 1.f) < 0.25f)
		addAsteroidBelt(system, outermost + randomf(40.f, 90.f));
}

// Each empire's homeworld: a temperate world in the system it was given, peopled, with what it starts with built on
// it and a few ships beside it, and three free worlds farther out. What the game data does not define yet (a structure, a design) is left out. Space
// itself gets none.
Planet@ setupHomeworld(System@ system, Empire@ owner) {
	if (!owner.isValid())
		return null;
	Planet_Desc desc;
	desc.setPlanetType(getPlanetTypeID("temperate"));
	desc.PlanetRadius = 8.f;
	desc.RandomConditions = false;
	Orbit_Desc path;
	path.Radius = randomf(350.f, 450.f);
	path.Yaw = randomf(0.f, tau);
	path.DaysPerYear = 12.f;
	desc.setOrbit(path);
	Planet@ home = system.makePlanet(desc);
	home.addPositiveCondition();

	home.toObject().setOwner(owner);
	if (owner.getShipSet().length() == 0)
		owner.setRandomShipSet(); // before its first ship: the set decides how every ship of the empire looks
	home.modMaxPopulation(40.f);
	home.modPopulation(20.f);
	buildStartingStructures(home);
	addNeighbourWorlds(system, path.Radius);
	launchStartingShips(system, owner, path.Radius);
	return home;
}

// Free worlds beyond the homeworld's orbit, so that every empire has room to settle before it must look farther.
void addNeighbourWorlds(System@ system, float homeOrbit) {
	float orbit = homeOrbit;
	for (int i = 0; i < 3; ++i) {
		orbit += randomf(90.f, 130.f);
		Planet_Desc world;
		world.setPlanetType(getPlanetTypeID(i == 0 ? "temperate" : (i == 1 ? "volcanic" : "barren")));
		world.PlanetRadius = randomf(4.f, 7.f);
		Orbit_Desc path;
		path.Radius = orbit;
		path.Yaw = randomf(0.f, tau);
		path.DaysPerYear = randomf(10.f, 20.f);
		world.setOrbit(path);
		system.makePlanet(world);
	}
}

void buildStartingStructures(Planet@ home) {
	string[] starting = {"City", "City", "Farm", "Factory", "Mine", "ResearchLab", "Shipyard"};
	for (uint i = 0; i < starting.length(); ++i) {
		const subSystemDef@ structure = getSubSystemDefByName(starting[i]);
		if (structure !is null)
			home.addStructure(structure);
	}
}

void launchStartingShips(System@ system, Empire@ owner, float orbit) {
	string[] starting = {"Scout", "Scout", "Colony Ship", "Frigate"};
	for (uint i = 0; i < starting.length(); ++i) {
		const HullLayout@ design = owner.getShipLayout(starting[i]);
		if (design is null)
			continue;
		Hull_Desc ship;
		ship.set_hull(design);
		@ship.Owner = owner;
		ship.Position = vector(orbit + 40.f + 15.f * float(i), 0.f, 0.f);
		system.makeShip(ship);
	}
}
