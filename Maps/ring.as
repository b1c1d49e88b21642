// A ring galaxy: systems spaced around one wide ring about an empty centre, with gas clouds along the ring.
// Game settings read: SYSTEM_COUNT (systems to make, 150 by default) and RING_WIDTH (how many systems deep the
// ring is, 1 to 5, 2 by default).

#include "map_worlds.as"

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
