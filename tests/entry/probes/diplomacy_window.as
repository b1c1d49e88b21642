// Drives the diplomacy window against the computer empire: a treaty of trade proposed and answered, war declared,
// peace asked for and answered, the window opened and closed, and a war declared on us brings it up.
import void openDiplomacy() from "diplomacy";
import void closeDiplomacy() from "diplomacy";
import bool isDiplomacyOpen() from "diplomacy";
import bool chooseDiplomacyEmpire(const string &in name) from "diplomacy";
import bool tickClause(const string &in id, bool on) from "diplomacy";
import void proposeTicked() from "diplomacy";
import void declareWar() from "diplomacy";
import void askForPeace() from "diplomacy";
import string diplomacyAnswer() from "diplomacy";
import string diplomacyRelation() from "diplomacy";
import string diplomacyChosen() from "diplomacy";
import void onWar(const Empire@ by) from "diplomacy";

int step = 0;
string waitingText;
string other;

const Empire@ computerEmpire(const Empire@ player) {
	for (uint i = 0, n = getEmpireCount(); i < n; ++i) {
		const Empire@ e = getEmpire(i);
		if (e !is null && e.isValid() && e !is player)
			return e;
	}
	return null;
}

string yes(bool value) {
	return value ? "true" : "false";
}

void tick(float time) {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	if (step == 0) {
		const Empire@ computer = computerEmpire(player);
		if (computer is null)
			return;
		other = computer.getName();
		setGameSpeedFactor(4);
		openDiplomacy();
		print("probe: open " + yes(isDiplomacyOpen()));
		step = 1;
	} else if (step == 1) {
		print("probe: chosen " + yes(chooseDiplomacyEmpire(other)));
		print("probe: unknown clause " + yes(tickClause("no such clause", true)));
		print("probe: trade clause " + yes(tickClause("trade", true)));
		proposeTicked();
		waitingText = diplomacyAnswer();
		print("probe: proposed " + waitingText);
		step = 2;
	} else if (step == 2) {
		if (diplomacyAnswer() == waitingText)
			return;
		print("probe: trade answer " + diplomacyAnswer());
		print("probe: relation before war " + diplomacyRelation());
		tickClause("trade", false);
		declareWar();
		step = 3;
	} else if (step == 3) {
		if (diplomacyRelation() != localize("#UI_DP_War"))
			return;
		print("probe: relation after war " + diplomacyRelation());
		askForPeace();
		print("probe: peace asked " + yes(diplomacyAnswer() == waitingText));
		step = 4;
	} else if (step == 4) {
		if (diplomacyAnswer() == waitingText)
			return;
		print("probe: peace answer " + diplomacyAnswer());
		step = 5;
	} else if (step == 5) {
		if (diplomacyRelation() == localize("#UI_DP_War"))
			return;
		print("probe: relation after peace " + diplomacyRelation());
		closeDiplomacy();
		step = 6;
	} else if (step == 6) {
		print("probe: open after close " + yes(isDiplomacyOpen()));
		openDiplomacy();
		print("probe: open again " + yes(isDiplomacyOpen()));
		closeDiplomacy();
		onWar(computerEmpire(player));
		print("probe: open on war " + yes(isDiplomacyOpen()) + " " + yes(diplomacyChosen() == other));
		closeDiplomacy();
		print("probe: done");
		step = 7;
	}
}
