// A top bar that does not build: the game goes on without it, and the player is told where it broke.
void init() {
	noSuchFunction(1);
}
