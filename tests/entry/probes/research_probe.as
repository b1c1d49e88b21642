// Chooses a research target in the research window and tells what the window and the research web then say.
import void openResearch() from "research";
import void closeResearch() from "research";
import bool isResearchOpen() from "research";
import bool chooseTarget(const string &in) from "research";
import void announceTech(const WebItem@) from "research";
import string shownTargetText() from "research";
import string shownTechText(const string &in) from "research";

uint step = 0;
string chosen;

string yes(bool b) {
	return b ? "true" : "false";
}

void tell(const string &in what) {
	print("probe: " + what);
}

string webTarget() {
	ResearchWeb web;
	web.prepare(getActiveEmpire());
	int link = -1;
	const WebItem@ target = web.getActiveTech(link);
	return target is null ? "none" : target.get_descriptor().get_id();
}

void tick(float time) {
	if (getActiveEmpire() is null || getActiveEmpire().getSubSysDataCnt() == 0)
		return;
	switch (step++) {
	case 0:
		openResearch();
		tell("open " + yes(isResearchOpen()));
		break;
	case 1: {
		// A technology the empire sees that is not the target yet.
		string before = webTarget();
		ResearchWeb web;
		web.prepare(getActiveEmpire());
		for (uint i = 0; i < getWebItemDescCount() && chosen.length() == 0; ++i) {
			string id = getWebItemDesc(i).get_id();
			if (id != before && web.isTechVisible(id))
				chosen = id;
		}
		tell("node shows level " + yes(shownTechText(chosen).length() > 0));
		break;
	}
	case 2:
		tell("chose " + yes(chooseTarget(chosen)));
		tell("hidden chosen " + yes(chooseTarget("NoSuchTechnology")));
		break;
	case 3:
		break; // the window shows the target from its next tick
	case 4:
		tell("web target is the chosen one " + yes(webTarget() == chosen));
		tell("window target " + shownTargetText());
		tell("chosen name " + getWebItemDesc(chosen).get_name());
		break;
	case 5: {
		// Read in the same tick: by the next one another message (a first contact) may have come in.
		ResearchWeb web;
		web.prepare(getActiveEmpire());
		announceTech(web.getItem(chosen));
		tell("last message " + getActiveEmpire().getLastMessage());
		break;
	}
	case 6:
		closeResearch();
		tell("open after closing " + yes(isResearchOpen()));
		tell("done");
		break;
	}
}
