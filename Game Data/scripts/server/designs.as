// Design scripts: the ship designs of the game's own content, built through the active layout for the active
// empire.

// The designs every empire starts with, built for the active empire from the parts it has from the first day.
// A part scaled s on a hull of scale h takes s * h of the room; the hull frame offers its own scale times h.
void makeStarterDesigns() {
	startDesign(1.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.5f, -1.5f, 0.f);
	addPart("CargoBay", 0.25f, 1.f, 0.f);
	finishDesign("Scout");

	startDesign(2.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.5f, -1.5f, 0.f);
	addPart("Colonizer", 0.5f, 1.f, 0.f);
	finishDesign("Colony Ship");

	startDesign(2.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.5f, -1.5f, 0.f);
	addPart("Autocannon", 0.25f, 1.5f, 0.5f);
	addPart("Autocannon", 0.25f, 1.5f, -0.5f);
	finishDesign("Frigate");

	startDesign(3.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.25f, -1.5f, 0.f);
	addPart("CargoBay", 0.75f, 1.f, 0.f);
	finishDesign("Freighter");
}

void startDesign(float scale) {
	clearActiveHull();
	setActiveHullScale(scale);
}

void addPart(const string &in name, float scale, float x, float y) {
	const subSystemDef@ part = getSubSystemDefByName(name);
	if (part is null) {
		error("Starter designs: no part named " + name);
		return;
	}
	addSysToActiveHull(part, scale, pos2df(x, y));
}

void finishDesign(const string &in name) {
	if (!finalizeActiveHull(name))
		error("Starter designs: " + name + " could not be built");
}
