// The attack test map: two starless systems. The player's homeworld stands still at the centre of the first (radius
// 800), where the opening view looks down on it; the first computer empire's homeworld is in the second, 9,000 units
// away. The two are at war from the start, and a frigate of the computer empire waits in the player's system, 500
// units from the homeworld: the player's system is under attack from the first frame. The player has no ships.
System@ homeSystem;
System@ farSystem;

void makeMap(Galaxy@ galaxy) {
	System_Desc desc;
	desc.Position = vector(0.f, 0.f, 0.f);
	desc.AutoStar = false;
	desc.StartRadius = 800.f;
	@homeSystem = makeSystem(galaxy, desc);
	System_Desc farDesc;
	farDesc.Position = vector(9000.f, 0.f, 0.f);
	farDesc.AutoStar = false;
	farDesc.StartRadius = 800.f;
	@farSystem = makeSystem(galaxy, farDesc);
}

Planet@ makeHome(System@ system, Empire@ owner) {
	Planet_Desc desc;
	desc.setPlanetType(getPlanetTypeID("temperate"));
	desc.PlanetRadius = 60.f;
	desc.RandomConditions = false;
	Orbit_Desc place;
	place.IsStatic = true;
	place.Offset = vector(0.f, 0.f, 0.f);
	desc.setOrbit(place);
	Planet@ home = system.makePlanet(desc);
	home.toObject().setOwner(owner);
	home.modMaxPopulation(40.f);
	home.modPopulation(20.f); // settled: never abandoned
	return home;
}

Planet@ setupHomeworld(System@ system, Empire@ owner) {
	if (!owner.isValid())
		return null;
	Empire@ player = getPlayerEmpire();
	if (owner is player) {
		Planet@ home = makeHome(homeSystem, owner);
		const Object@ systemObject = homeSystem;
		print("attack map: player's homeworld " + home.toObject().uid + " in system " + systemObject.uid);
		return home;
	}
	if (!owner.isAI() || owner.isEnemy(player))
		return null;
	Planet@ home = makeHome(farSystem, owner);
	owner.setEnemy(player, true);
	const HullLayout@ design = owner.getShipLayout("Frigate");
	if (design is null) {
		print("attack map: no frigate design for " + owner.getName());
		return home;
	}
	Hull_Desc ship;
	ship.set_hull(design);
	@ship.Owner = owner;
	ship.Position = vector(500.f, 0.f, 0.f);
	homeSystem.makeShip(ship);
	print("attack map: " + owner.getName() + " at war with the player, a frigate in the player's system");
	return home;
}
