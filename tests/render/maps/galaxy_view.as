// The galaxy-view test map: one system at the origin with an orange star, and for the player alone a large
// homeworld that stands still at (250, 0, 0) with a frigate 200 units from it on the line the opening view looks
// along: tilted 40 degrees from straight down, the camera stands up and towards +z of the homeworld, at 600 in a
// new game and at 5 x its radius (300) once a save has loaded. Computer empires get no homeworld here.
void makeMap(Galaxy@ galaxy) {
	System_Desc desc;
	desc.Position = vector(0.f, 0.f, 0.f);
	desc.AutoStar = false;
	System@ system = makeSystem(galaxy, desc);
	Star_Desc star;
	star.Radius = 40.f;
	star.Temperature = 4000.f;
	star.StarColor = Color(0xFFFF8020);
	system.makeStar(star);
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
	Planet@ home = system.makePlanet(desc);
	home.toObject().setOwner(owner);
	const HullLayout@ design = owner.getShipLayout("Frigate");
	if (design !is null) {
		Hull_Desc ship;
		ship.set_hull(design);
		@ship.Owner = owner;
		ship.Position = vector(250.f, 153.2f, 128.6f); // 200 x (0, sin 50, cos 50) from the homeworld
		system.makeShip(ship);
	}
	print("galaxy view map made, homeworld " + home.toObject().uid + " of radius " + home.toObject().radius);
	return home;
}
