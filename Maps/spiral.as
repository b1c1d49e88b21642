// A spiral galaxy: systems strung along a few arms that wind out from a dense core, each with its star, planets of
// the known types, now and then comets and an asteroid belt, and gas clouds along the arms.
// Game settings read: SYSTEM_COUNT (systems to make, 150 by default) and SPIRAL_ARMS (2 to 6, 3 by default).

const float systemSpacing = 1800.f; // distance between neighbouring systems along an arm
const float armSpread = 0.3f;       // how far a system may stray from its arm, as a share of the gap between arms
const float armTurns = 1.5f;        // how many times each arm winds about the core from its start to its end

// The shape of the galaxy this map made, which the gas clouds follow.
int spiralArms = 3;
float coreRadius = 4000.f;
float armLength = 1.f;

const float tau = 6.2831853f;

float armTwist() {
	return armTurns * tau / armLength;
}

// A point on arm `arm` at `along` past the core's edge, with some scatter.
vector armPoint(int arm, float along) {
	float gap = tau / float(spiralArms);
	float distance = coreRadius + along;
	float angle = float(arm) * gap + along * armTwist() + randomf(-armSpread, armSpread) * gap;
	float height = randomf(-1.f, 1.f) * 600.f;
	return vector(cos(angle) * distance, height, sin(angle) * distance);
}

vector corePoint() {
	float angle = randomf(0.f, tau);
	float distance = sqrt(randomf(0.f, 1.f)) * coreRadius;
	return vector(cos(angle) * distance, randomf(-400.f, 400.f), sin(angle) * distance);
}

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

void makeMap(Galaxy@ galaxy) {
	int count = max(1, int(getGameSetting("SYSTEM_COUNT", 150.f)));
	spiralArms = clamp(int(getGameSetting("SPIRAL_ARMS", 3.f)), 2, 6);

	// A tenth of the systems fill the core, at about the arms' spacing; the rest go out along the arms in turn.
	int core = max(1, count / 10);
	coreRadius = systemSpacing * 0.6f * sqrt(float(core)) + systemSpacing;
	int perArm = (count - core + spiralArms - 1) / spiralArms;
	armLength = max(systemSpacing * float(perArm), systemSpacing);

	for (int i = 0; i < core; ++i)
		makeSystemAt(galaxy, corePoint());
	for (int i = core; i < count; ++i) {
		int step = (i - core) / spiralArms;
		makeSystemAt(galaxy, armPoint((i - core) % spiralArms, systemSpacing * float(step + 1)));
	}
}

// Gas clouds along the arms and over the core, faint from afar and gone up close.
void createEnvironment(vector low, vector high) {
	int clouds = clamp(int(getGameSetting("SYSTEM_COUNT", 150.f)) / 3, 8, 600);
	for (int i = 0; i < clouds; ++i) {
		vector at = i % 4 == 0 ? corePoint() : armPoint(i % spiralArms, randomf(0.f, armLength));
		Color tint(uint8(randomf(40.f, 90.f)), uint8(randomf(90.f, 200.f)), uint8(randomf(60.f, 140.f)), 255);
		createGalaxyGasSprite("galaxy_gas", randomf(6000.f, 14000.f), at, tint, 4000.f);
	}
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
