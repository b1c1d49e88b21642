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


#include "map_worlds.as"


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
