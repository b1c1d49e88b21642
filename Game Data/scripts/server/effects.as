// The script halves of the effects in Game Data/Effects: each takes the event and the effect's values.

// Rate of the hull's damage capacity per second, while it has any.
void SpaceDamage(Event@ evt, float rate)
{
	Object@ hull = evt.target;
	if (hull is null)
		return;
	float capacity = hull.getState("Damage").max;
	if (capacity > 0)
		hull.damage(hull, capacity * rate * evt.time);
}

// The dying star is the event's object; everything else in its system takes the blast.
void StarDamage(Event@ evt)
{
	Object@ victim = evt.target;
	Object@ star = evt.obj;
	if (victim !is null && star !is null)
		victim.damage(star, 40.f * evt.time);
}

// The shooter is the event's object, the object hit its target.
void Damage(Event@ evt, float amount)
{
	Object@ victim = evt.target;
	Object@ shooter = evt.obj;
	if (victim !is null && shooter !is null)
		victim.damage(shooter, amount);
}

// What a colony ship unpacks on the planet it settles.
const string[] colonyStructures = {"City", "Mine"};

// The colonists' ship hands the planet to its own empire, and the settlers who land keep it from being abandoned.
// The ship is spent: its crew and stores become the colony, so it leaves the game quietly (not a ship lost).
void Colonize(Event@ evt)
{
	Object@ planet = evt.target;
	Object@ colonists = evt.obj;
	if (planet is null || colonists is null)
		return;
	Empire@ settlers = colonists.getOwner();
	Empire@ holder = planet.getOwner();
	if (holder !is null && holder.isValid())
		return;
	// A planet is taken by conquest, which tells its settlers' log: ships settle by their own orders too, and the
	// player must hear of a world gained that nobody ordered to be taken.
	Planet@ world = planet.toPlanet();
	if (world !is null && settlers !is null)
		world.Conquer(settlers);
	else
		planet.setOwner(settlers);
	colonists.destroy(true);
	if (settlers !is null && settlers.isValid())
		settlers.addStat("PlanetsColonised", 1);
	if (world !is null)
	{
		// The pod unpacks into the colony's first homes and a mine, from which it builds the rest itself.
		for (uint i = 0; i < colonyStructures.length(); ++i)
		{
			const subSystemDef@ structure = getSubSystemDefByName(colonyStructures[i]);
			if (structure !is null)
				world.addStructure(structure);
		}
		// The settlers bring room for themselves and provisions for their first months.
		world.modMaxPopulation(2);
		world.modPopulation(2);
		State@ food = planet.getState("Food");
		if (food !is null)
			food.add(20.f, planet);
	}
}
