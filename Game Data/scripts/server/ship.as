// The ship hooks: the engine calls these for every ship and station. Each answer of true refuses what was about
// to happen.

// The owner's running counts of ships built and ships lost, kept as empire statistics.
void countFor(Empire@ owner, const string &in stat)
{
	if (owner !is null && owner.isValid())
		owner.addStat(stat, 1);
}

// A new ship, and what built it (null, or the system it appears in, for a ship made by a map or a script).
void onCreate(HulledObj@ ship, Object@ builder)
{
	if (builder !is null && builder.toSystem() is null && builder.toGalaxy() is null)
		countFor(ship.toObject().getOwner(), "ShipsBuilt");
}

// Before a ship changes hands, while a game runs. A ship whose crew can no longer hold it (it falls to space) is
// lost to its empire as surely as a destroyed one.
bool onOwnerChange(HulledObj@ ship, Empire@ previous, Empire@ next)
{
	if (previous !is null && previous.isValid() && (next is null || !next.isValid()))
		countFor(previous, "ShipsLost");
	return false;
}

// Before a ship is destroyed, while a game runs.
bool onDestroy(HulledObj@ ship, bool silent)
{
	if (!silent)
		countFor(ship.toObject().getOwner(), "ShipsLost");
	return false;
}

// After a ship moved from one parent (a system, the galaxy or nothing) to another.
void onReparent(HulledObj@ ship, Object@ from, Object@ to)
{
}

// Every tick of a living ship.
void tick(HulledObj@ ship, float seconds)
{
}
