// The planet hooks: the engine calls these for every planet. Each answer of true refuses what was about to
// happen.

// People multiply by this share of their number each game second while there is room and food.
const float growthRate = 0.004f;

// Ten times a second for each owned planet: its people grow, and a computer empire's planets build by its build
// lists.
void tick(Planet@ planet, float seconds)
{
	grow(planet, seconds);
	if (planet.usesGovernor())
		return;
	Empire@ owner = planet.toObject().getOwner();
	if (owner !is null && owner.isValid() && owner.isAI())
		planet.setUseGovernor(true);
}

// The planet's workers are its people; their maximum is the room its homes give.
void grow(Planet@ planet, float seconds)
{
	Object@ world = planet.toObject();
	float people = 0, room = 0, required = 0, cargo = 0;
	if (!world.getStateVals("Workers", people, room, required, cargo) || people <= 0 || people >= room)
		return;
	float food = 0, foodRoom = 0;
	if (!world.getStateVals("Food", food, foodRoom, required, cargo) || food <= 0)
		return;
	planet.modPopulation(min(room - people, max(people * growthRate, 0.01f) * seconds));
}

// Before a planet repairs itself by an amount.
bool onRepair(Planet@ planet, float amount)
{
	return false;
}

// People a point of damage kills on a planet with no structures left to take the fire.
const float peoplePerDamage = 0.02f;
// Wear a world can take: far beyond any war, so that fire never destroys the world itself.
const float worldToughness = 1.0e9f;

// Before a planet takes a hit. Its structures take the fire first; once none stand, the hit falls on its people
// instead. A world that loses its last structure or its last people is abandoned (free for any empire to settle
// again); weapons never destroy the world itself.
bool onDamage(Planet@ planet, Event@ hit)
{
	Object@ world = planet.toObject();
	State@ wear = world.getState("Damage");
	if (wear !is null && wear.max < worldToughness)
		wear.max = worldToughness;
	if (planet.getStructureCount() > 0)
		return false;
	world.setUnderAttack();
	planet.modPopulation(-max(hit.damage, 0.f) * peoplePerDamage);
	return true;
}

// Before a planet changes hands, while a game runs.
bool onOwnerChange(Planet@ planet, Empire@ previous, Empire@ next)
{
	return false;
}

// Before a planet is destroyed, while a game runs.
bool onDestroy(Planet@ planet, bool silent)
{
	return false;
}
