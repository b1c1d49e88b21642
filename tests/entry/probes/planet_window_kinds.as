// Opens the planet window on each kind of object and closes it again: a planet of the player, a planet of another
// empire, a ship of the player and a star. Prints what the window showed for each.
import void openPlanetWindow(Object@ planet) from "planet_window";
import void closeWindow() from "planet_window";
import bool planetWindowShows(Object@ obj) from "planet_window";

Object@[] objects;
string[] kinds;
uint step = 0;

void add(const string &in kind, Object@ obj) {
	if (obj is null)
		return;
	uint at = objects.length();
	objects.resize(at + 1);
	@objects[at] = obj;
	kinds.resize(at + 1);
	kinds[at] = kind;
}

bool find() {
	const Empire@ player = getActiveEmpire();
	if (player is null || getSystemCount() == 0)
		return false;
	Object@ own;
	Object@ foreign;
	Object@ ship;
	Object@ star;
	SysObjList list;
	for (uint s = 0; s < getSystemCount(); ++s) {
		list.prepare(getSystem(s));
		for (uint i = 0; i < list.childCount; ++i) {
			Object@ obj = list.getChild(i);
			if (obj is null)
				continue;
			bool mine = obj.getOwner() is player;
			if (obj.toPlanet() !is null && mine && own is null)
				@own = obj;
			else if (obj.toPlanet() !is null && !mine && foreign is null)
				@foreign = obj;
			else if (obj.toHulledObj() !is null && mine && ship is null)
				@ship = obj;
			else if (obj.toStar() !is null && star is null)
				@star = obj;
		}
	}
	list.prepare(null);
	if (own is null || foreign is null || ship is null || star is null)
		return false;
	add("own planet", own);
	add("foreign planet", foreign);
	add("own ship", ship);
	add("star", star);
	return true;
}

void tick(float time) {
	if (step == 0) {
		if (find())
			step = 1;
		return;
	}
	uint index = (step - 1) / 2;
	if (index >= objects.length()) {
		print("probe: done");
		step = 0;
		objects.resize(0);
		return;
	}
	if ((step - 1) % 2 == 0) {
		openPlanetWindow(objects[index]);
	} else {
		print("probe: " + kinds[index] + " shown " + (planetWindowShows(objects[index]) ? "yes" : "no"));
		closeWindow();
		print("probe: " + kinds[index] + " closed " + (planetWindowShows(objects[index]) ? "no" : "yes"));
	}
	++step;
}
