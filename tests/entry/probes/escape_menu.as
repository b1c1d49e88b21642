// The game menu that Escape opens: its title shows, a running game stands still behind it and runs on at its old
// speed when it closes; a game the player paused before stays paused.
import void onTriggerEscapeMenu() from "gui";
import string escapeMenuTitle() from "gui";

int step = 0;
int ticks = 0;

void tick(float time) {
	// The game takes its start speed on its second frame: set ours after that.
	if (getActiveEmpire() is null || ++ticks < 3)
		return;
	if (step == 0) {
		setGameSpeedFactor(2);
		onTriggerEscapeMenu();
		print("probe: title '" + escapeMenuTitle() + "'");
		print("probe: speed in menu " + getGameSpeedFactor());
		step = 1;
	} else if (step == 1) {
		print("probe: title on the next frame '" + escapeMenuTitle() + "'");
		onTriggerEscapeMenu();
		print("probe: speed after menu " + getGameSpeedFactor());
		pauseGame(true);
		onTriggerEscapeMenu();
		onTriggerEscapeMenu();
		print("probe: paused before, after menu " + getGameSpeedFactor());
		pauseGame(false);
		print("probe: resumed " + getGameSpeedFactor());
		print("probe: done");
		step = 2;
	}
}
