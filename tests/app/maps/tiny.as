// A tiny map for the session tests: three systems in a row, the middle one with a star of a set size.
void makeMap(Galaxy@ galaxy) {
	for (int i = 0; i < 3; ++i) {
		System_Desc desc;
		desc.Position = vector(float(i) * 2000.f, 0.f, 0.f);
		desc.AutoStar = i != 1;
		System@ system = makeSystem(galaxy, desc);
		if (i == 1) {
			Star_Desc star;
			star.Radius = 40.f;
			star.Temperature = 6000.f;
			system.makeStar(star);
		}
	}
	print("tiny map made");
}
