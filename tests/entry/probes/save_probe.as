// Saves the game as "probe" once the played empire is there; the test ends the session when the file shows.
bool asked = false;

void tick(float time) {
	if (asked || getActiveEmpire() is null)
		return;
	// Parts are known from the empire's first update on, as in the game a player saves.
	if (getActiveEmpire().getSubSysDataCnt() == 0)
		return;
	saveGame("probe");
	asked = true;
}
