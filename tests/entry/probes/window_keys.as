// Each window's key, pressed twice: the first press opens the window, the second closes it; a release does nothing.
// The home system window starts open, so its key first closes it and then brings it back.
import bool onKeyDesigner(uint8) from "gui";
import bool onKeyResearch(uint8) from "gui";
import bool onKeyDiplomacy(uint8) from "gui";
import bool onKeyFleets(uint8) from "gui";
import bool onKeySystem(uint8) from "gui";
import bool isDesignerOpen() from "designer";
import bool isResearchOpen() from "research";
import bool isDiplomacyOpen() from "diplomacy";
import bool isFleetsOpen() from "fleets";
import bool isSystemWindowOpen() from "system_window";

int step = 0;

string yes(bool value) {
	return value ? "true" : "false";
}

bool isOpen(const string &in key) {
	if (key == "F2")
		return isDesignerOpen();
	if (key == "F3")
		return isResearchOpen();
	if (key == "F4")
		return isDiplomacyOpen();
	if (key == "F5")
		return isFleetsOpen();
	return isSystemWindowOpen();
}

void press(const string &in key, uint8 flags) {
	if (key == "F2")
		onKeyDesigner(flags);
	else if (key == "F3")
		onKeyResearch(flags);
	else if (key == "F4")
		onKeyDiplomacy(flags);
	else if (key == "F5")
		onKeyFleets(flags);
	else
		onKeySystem(flags);
}

void tick(float time) {
	if (getActiveEmpire() is null)
		return;
	if (step == 0) {
		const string[] keys = {"F2", "F3", "F4", "F5", "F6"};
		for (uint i = 0; i < keys.length(); ++i) {
			string key = keys[i];
			print("probe: " + key + " start " + yes(isOpen(key)));
			press(key, KF_Pressed);
			print("probe: " + key + " first " + yes(isOpen(key)));
			press(key, 0);
			print("probe: " + key + " release " + yes(isOpen(key)));
			press(key, KF_Pressed);
			print("probe: " + key + " second " + yes(isOpen(key)));
		}
		step = 1;
	} else if (step == 1) {
		print("probe: done");
		step = 2;
	}
}
