// Design scripts: the ship designs of the game's own content, built through the active layout for the active
// empire.

// The designs every empire starts with, built for the active empire from the parts it has from the first day.
// A part scaled s on a hull of scale h takes s * h of the room; the hull frame offers its own scale times h.
void makeStarterDesigns() {
	startDesign(1.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.5f, -1.5f, 0.f);
	addPart("Sensors", 0.25f, 1.f, 0.f);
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

// The designs research opens, built for the active empire once it has what each needs; each is made once and then
// kept current by the empire's own design updates. Returns how many designs it made.
int makeResearchedDesigns() {
	int made = 0;
	if (unlocked("MassDriver") && !hasDesign("Warship")) {
		startDesign(3.f);
		addPart("Hull", 1.f, 0.f, 0.f);
		addPart("Engine", 0.25f, -1.5f, 0.f);
		addPart("MassDriver", 0.25f, 1.5f, 0.5f);
		addPart("MassDriver", 0.25f, 1.5f, -0.5f);
		if (unlocked("Armor"))
			addPart("Armor", 0.25f, 0.f, 1.f);
		else
			addPart("Autocannon", 0.25f, 1.5f, 0.f);
		made += finishDesign("Warship") ? 1 : 0;
	}
	if (unlocked("ShipBay") && !hasDesign("Carrier")) {
		startDesign(0.5f);
		addPart("Hull", 1.f, 0.f, 0.f);
		addPart("Engine", 0.5f, -1.5f, 0.f);
		addPart("Autocannon", 0.25f, 1.5f, 0.f);
		made += finishDesign("Fighter") ? 1 : 0;

		startDesign(4.f);
		addPart("Hull", 1.f, 0.f, 0.f);
		addPart("Engine", 0.25f, -1.5f, 0.f);
		addPart("ShipBay", 0.5f, 1.f, 0.f);
		addPart("Autocannon", 0.25f, 1.5f, 0.5f);
		if (finishDesign("Carrier")) {
			made += 1;
			Empire@ emp = getActiveEmpire();
			const HullLayout@ fighter = emp.getShipLayout("Fighter");
			const HullLayout@ carrier = emp.getShipLayout("Carrier");
			if (fighter !is null && carrier !is null)
				carrier.set_defaultFighter(fighter);
		}
	}
	return made;
}

bool unlocked(const string &in part) {
	const subSystemDef@ def = getSubSystemDefByName(part);
	return def !is null && getActiveEmpire().subSysUnlocked(def);
}

bool hasDesign(const string &in name) {
	return getActiveEmpire().getShipLayout(name) !is null;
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

bool finishDesign(const string &in name) {
	if (finalizeActiveHull(name))
		return true;
	error("Designs: " + name + " could not be built");
	return false;
}
