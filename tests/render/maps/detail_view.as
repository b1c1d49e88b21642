// The detail test map: a system with an orange star at the origin; the player's homeworld stands still at
// (250, 0, 0), where the opening view looks down on it from 600 units away, tilted 40 degrees from straight down. It
// wears a ring and a moon (15 times the moons' least size, to be seen from there); an unsettled world stands up the
// screen from it. A second system lies 20,000 units beyond, along the view and a little to one side, with a green
// star: far enough to show as a small icon of its colour.
System@ nearSystem; // where the homeworld goes, whichever system the game offers

void makeMap(Galaxy@ galaxy) {
	System_Desc desc;
	desc.Position = vector(0.f, 0.f, 0.f);
	desc.AutoStar = false;
	System@ system = makeSystem(galaxy, desc);
	@nearSystem = system;
	Star_Desc star;
	star.Radius = 40.f;
	star.Temperature = 4000.f;
	star.StarColor = Color(0xFFFF8020);
	system.makeStar(star);

	Planet_Desc empty;
	empty.setPlanetType(getPlanetTypeID("temperate"));
	empty.PlanetRadius = 40.f;
	empty.RandomConditions = false;
	Orbit_Desc place;
	place.IsStatic = true;
	place.Offset = vector(250.f, 0.f, -260.f);
	empty.setOrbit(place);
	system.makePlanet(empty);

	System_Desc farDesc;
	farDesc.Position = vector(6000.f, -14861.f, -12470.f);
	farDesc.AutoStar = false;
	System@ far = makeSystem(galaxy, farDesc);
	Star_Desc farStar;
	farStar.Radius = 40.f;
	farStar.Temperature = 8000.f;
	farStar.StarColor = Color(0xFF30FF30);
	far.makeStar(farStar);
}

Planet@ setupHomeworld(System@ system, Empire@ owner) {
	if (!owner.isValid() || owner.isAI())
		return null;
	Planet_Desc desc;
	desc.setPlanetType(getPlanetTypeID("temperate"));
	desc.PlanetRadius = 60.f;
	desc.RandomConditions = false;
	Orbit_Desc place;
	place.IsStatic = true;
	place.Offset = vector(250.f, 0.f, 0.f);
	desc.setOrbit(place);
	Planet@ home = nearSystem.makePlanet(desc);
	home.toObject().setOwner(owner);
	home.modMaxPopulation(40.f);
	home.modPopulation(20.f); // settled: never abandoned
	home.addExtension("natural_ring");
	home.addExtension("moon", 2.f, 15.f, 0.00001f);
	print("detail map made, homeworld " + home.toObject().uid);
	return home;
}
