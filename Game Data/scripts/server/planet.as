// The planet hooks: the engine calls these for every planet. Each answer of true refuses what was about to
// happen.

// Ten times a second for each owned planet. A computer empire's planets build by its build lists.
void tick(Planet@ planet, float seconds)
{
	if (planet.usesGovernor())
		return;
	Empire@ owner = planet.toObject().getOwner();
	if (owner !is null && owner.isValid() && owner.isAI())
		planet.setUseGovernor(true);
}

// Before a planet repairs itself by an amount.
bool onRepair(Planet@ planet, float amount)
{
	return false;
}

// Before a planet takes a hit.
bool onDamage(Planet@ planet, Event@ hit)
{
	return false;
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
