// Checks the probe game itself: the module ticks in a generated galaxy where the player's empire has planets.
bool reported = false;

void tick(float time) {
	if (reported)
		return;
	const Empire@ player = getActiveEmpire();
	if (player is null || getSystemCount() == 0)
		return;
	uint planets = 0;
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		objects.prepare(getSystem(s));
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ object = objects.getChild(i);
			if (object !is null && object.getOwner() is player && object.toPlanet() !is null)
				++planets;
		}
	}
	if (planets == 0)
		return;
	reported = true;
	print("probe: player " + player.getName());
	print("probe: systems " + getSystemCount());
	print("probe: planets " + planets);
	print("probe: done");
}
