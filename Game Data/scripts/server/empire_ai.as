// The minds of the empires: every empire gets a BasicAI when it is registered. It keeps the time it has run,
// welcomes peace, and puts every other message aside; its real play comes later.

void registerEmpireData(Empire@ emp) {
	emp.regScriptData("empire_ai", "BasicAI");
	makeStarterDesigns();
}

// The designs every empire starts with, built for the active empire from the parts it has from the first day.
// A part scaled s on a hull of scale h takes s * h of the room; the hull frame offers its own scale times h.
void makeStarterDesigns() {
	startDesign(1.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.5f, -1.5f, 0.f);
	addPart("CargoBay", 0.25f, 1.f, 0.f);
	finishDesign("Scout");

	startDesign(2.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.5f, -1.5f, 0.f);
	addPart("Colonizer", 0.5f, 1.f, 0.f);
	finishDesign("Colony Ship");

	startDesign(2.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.5f, -1.5f, 0.f);
	addPart("Autocannon", 0.25f, 1.5f, 0.5f);
	addPart("Autocannon", 0.25f, 1.5f, -0.5f);
	finishDesign("Frigate");

	startDesign(3.f);
	addPart("Hull", 1.f, 0.f, 0.f);
	addPart("Engine", 0.25f, -1.5f, 0.f);
	addPart("CargoBay", 0.75f, 1.f, 0.f);
	finishDesign("Freighter");
}

void startDesign(float scale) {
	clearActiveHull();
	setActiveHullScale(scale);
}

void addPart(const string &in name, float scale, float x, float y) {
	const subSystemDef@ part = getSubSystemDefByName(name);
	if (part is null) {
		error("Starter designs: no part named " + name);
		return;
	}
	addSysToActiveHull(part, scale, pos2df(x, y));
}

void finishDesign(const string &in name) {
	if (!finalizeActiveHull(name))
		error("Starter designs: " + name + " could not be built");
}

class BasicAI {
	float elapsed = 0;  // game seconds this mind has been at work

	BasicAI(Empire@ emp) {
	}

	// A saved game: the state written by save().
	BasicAI(Empire@ emp, XMLReader@ xml) {
		while (xml.advance()) {
			if (xml.getNodeType() == XN_Element && xml.getNodeName() == "mind")
				elapsed = s_to_f(xml.getAttributeValue("elapsed"));
		}
	}

	void tick(Empire@ emp, float time) {
		elapsed += time;
	}

	void onDiplomaticMessage(Empire@ emp, Empire@ from, DiploMsg@ msg) {
		if (msg.getTopic() == DT_Peace)
			msg.setResponse(true);
		msg.finish();
	}

	// The console's "ai" command: the texts go to the log.
	void onDebugMessage(Empire@ emp, string@ a, string@ b, string@ c) {
		string text = "AI debug:";
		if (a !is null)
			text += " " + a;
		if (b !is null)
			text += " " + b;
		if (c !is null)
			text += " " + c;
		print(text + " (after " + f_to_s(elapsed) + " seconds)");
	}

	void save(XMLWriter@ xml) {
		xml.addElement("mind", true, "elapsed", f_to_s(elapsed));
	}
}
