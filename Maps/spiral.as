// A spiral galaxy: systems strung along a few arms that wind out from a dense core.
// Game settings read: SYSTEM_COUNT (systems to make, 150 by default) and SPIRAL_ARMS (2 to 6, 3 by default).

const float coreRadius = 4000.f;
const float armSpacing = 1500.f;   // distance between neighbouring systems along an arm
const float armTwist = 0.00022f;   // radians of winding per unit of distance from the centre
const float armSpread = 0.35f;     // how far a system may stray from its arm, as a share of the gap between arms

// A point on arm `arm` (of `arms`) at `distance` from the centre, with some scatter.
vector armPoint(int arm, int arms, float distance) {
	float gap = 6.2831853f / float(arms);
	float angle = float(arm) * gap + distance * armTwist + randomf(-armSpread, armSpread) * gap;
	float height = randomf(-1.f, 1.f) * 600.f * (1.f - min(distance / 60000.f, 0.8f));
	return vector(cos(angle) * distance, height, sin(angle) * distance);
}

void makeSystemAt(Galaxy@ galaxy, vector position) {
	System_Desc desc;
	desc.Position = position;
	desc.StartRadius = randomf(150.f, 300.f);
	makeSystem(galaxy, desc);
}

void makeMap(Galaxy@ galaxy) {
	int count = int(getGameSetting("SYSTEM_COUNT", 150.f));
	int arms = clamp(int(getGameSetting("SPIRAL_ARMS", 3.f)), 2, 6);
	if (count < 1)
		count = 1;

	// A tenth of the systems fill the core; the rest go out along the arms in turn.
	int core = max(1, count / 10);
	for (int i = 0; i < core; ++i) {
		float angle = randomf(0.f, 6.2831853f);
		float distance = sqrt(randomf(0.f, 1.f)) * coreRadius;
		makeSystemAt(galaxy, vector(cos(angle) * distance, randomf(-400.f, 400.f), sin(angle) * distance));
	}
	for (int i = core; i < count; ++i) {
		int step = (i - core) / arms;
		float distance = coreRadius + armSpacing * float(step + 1);
		makeSystemAt(galaxy, armPoint((i - core) % arms, arms, distance));
	}
}
