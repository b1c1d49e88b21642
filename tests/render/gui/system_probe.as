// A test module of the interface: it tells the log what the player sees of the home system. A line whenever the
// system's ring colour changes ("system probe: ring colour AARRGGBB") and once more when the game is saved; a line
// for every new message of the player's log ("system probe: message N <category> <text>").

uint messagesSeen = 0;
string lastColour;

// The system of the played empire's first planet.
System@ homeSystem() {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return null;
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		System@ system = getSystem(s);
		objects.prepare(system);
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ object = objects.getChild(i);
			if (object !is null && object.getOwner() is player && object.toPlanet() !is null) {
				objects.prepare(null);
				return system;
			}
		}
	}
	objects.prepare(null);
	return null;
}

string ringColour() {
	System@ home = homeSystem();
	return home is null ? "" : home.getRingColor().format();
}

void tick(float seconds) {
	string colour = ringColour();
	if (colour != "" && colour != lastColour) {
		lastColour = colour;
		print("system probe: ring colour " + colour);
	}
	Empire@ player = getPlayerEmpire();
	if (player is null)
		return;
	EmpireMessages walk;
	walk.prepare(player);
	uint count = walk.getCount();
	if (count <= messagesSeen) {
		messagesSeen = count;
		return;
	}
	// The walk starts at the newest: the ones not yet told, oldest first.
	string[] told;
	for (uint i = messagesSeen; i < count; ++i) {
		told.resize(told.length() + 1);
		told[told.length() - 1] = walk.getCategory() + " " + walk.getMsg();
		if (!walk.nextMsg())
			break;
	}
	for (int i = int(told.length()) - 1; i >= 0; --i)
		print("system probe: message " + int(count - uint(i)) + " " + told[uint(i)]);
	messagesSeen = count;
}

void onSaveFileWrite(XMLWriter@ writer) {
	print("system probe: saved with ring colour " + ringColour());
}
