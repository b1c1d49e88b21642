// A server module of the message log's test: renames the other empire to a name with markup in it and posts four
// messages to the player's empire, in three categories, the third naming that empire by a link.
bool posted = false;

void tick(float seconds) {
	if (posted)
		return;
	Empire@ player = getPlayerEmpire();
	if (player is null)
		return;
	Empire@ other;
	for (uint i = 0; i < getEmpireCount(); ++i) {
		Empire@ emp = getEmpire(i);
		if (emp !is null && emp !is player && emp.ID > 0 && emp.isValid())
			@other = emp;
	}
	if (other is null)
		return;
	posted = true;
	string name = "Red#c:00ff00#Hand";
	other.setName(name);
	player.postMessage("Alpha one", "build", 0);
	player.postMessage("Beta two", "research", 0);
	player.postMessage("#link:h:emp:" + other.ID + "#Met " + name + "#link#", "misc", 0);
	player.postMessage("Gamma three", "build", 0);
}
