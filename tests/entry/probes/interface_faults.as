// With one interface module broken, the others still work: the fleet window opens and closes, the game menu opens.
import void openFleets() from "fleets";
import void closeFleets() from "fleets";
import bool isFleetsOpen() from "fleets";

int step = 0;

string yes(bool value) {
	return value ? "true" : "false";
}

void tick(float time) {
	if (getActiveEmpire() is null)
		return;
	if (step == 0) {
		openFleets();
		print("probe: fleets open " + yes(isFleetsOpen()));
		closeFleets();
		print("probe: fleets closed " + yes(!isFleetsOpen()));
		step = 1;
	} else if (step == 1) {
		print("probe: done");
		step = 2;
	}
}
