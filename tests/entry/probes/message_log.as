// Reads the message log once the poster's messages are there: newest first, narrowed to a category, an empire's
// name with its '#' doubled; then a window link opens the planet window on the homeworld.
import string@ messageLogText() from "message_log";
import void chooseCategory(const string &in category) from "message_log";
import void onWindowLink(string@ name) from "message_log";
import bool planetWindowShows(Object@ obj) from "planet_window";

uint step = 0;
Object@ home;

string yes(bool value) {
	return value ? "yes" : "no";
}

void tellWhatShows(const string &in category) {
	string text = messageLogText();
	print("probe: " + category + ": alpha " + yes(text.find("Alpha one") >= 0) + " beta " +
		yes(text.find("Beta two") >= 0) + " gamma " + yes(text.find("Gamma three") >= 0));
}

Object@ findHome() {
	SysObjList list;
	for (uint s = 0; s < getSystemCount(); ++s) {
		list.prepare(getSystem(s));
		for (uint i = 0; i < list.childCount; ++i) {
			Object@ obj = list.getChild(i);
			if (obj !is null && obj.toPlanet() !is null && obj.getOwner() is getActiveEmpire()) {
				list.prepare(null);
				return obj;
			}
		}
	}
	list.prepare(null);
	return null;
}

void tick(float time) {
	switch (step) {
	case 0:
		if (home is null)
			@home = findHome();
		if (home is null || messageLogText().find("Gamma three") < 0)
			return;
		break;
	case 1: {
		string text = messageLogText();
		print("probe: newest first " + yes(text.find("Gamma three") < text.find("Beta two") &&
			text.find("Beta two") < text.find("Alpha one")));
		print("probe: name escaped " + yes(text.find("Met Red##c:00ff00##Hand") >= 0));
		tellWhatShows("all");
		break;
	}
	case 2:
		chooseCategory("build");
		tellWhatShows("build");
		break;
	case 3:
		chooseCategory("research");
		tellWhatShows("research");
		break;
	case 4:
		chooseCategory("");
		tellWhatShows("all again");
		onWindowLink("planet:" + home.uid);
		break;
	case 5:
		print("probe: link opened the planet window " + yes(planetWindowShows(home)));
		print("probe: done");
		break;
	default:
		return;
	}
	++step;
}
