// The minds of the empires: every empire gets a BasicAI when it is registered. It keeps the time it has run,
// welcomes peace, and puts every other message aside; its real play comes later.

import void makeStarterDesigns() from "designs";

void registerEmpireData(Empire@ emp) {
	emp.regScriptData("empire_ai", "BasicAI");
	makeStarterDesigns();
}

class BasicAI {
	float elapsed = 0;  // game seconds this mind has been at work

	BasicAI(Empire@ emp) {
	}

	// A saved game: the state written by save().
	BasicAI(Empire@ emp, XMLReader@ xml) {
		while (xml.advance()) {
			if (xml.getNodeType() == XN_Element && xml.getNodeName() == "mind")
				elapsed = float(s_to_i(xml.getAttributeValue("elapsed_ms"))) / 1000.f;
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
		// Whole milliseconds: the game's number reader takes an integer back exactly, so a loaded mind saves
		// the same text again.
		xml.addElement("mind", true, "elapsed_ms", i_to_s(int(elapsed * 1000.f + 0.5f)));
	}
}
