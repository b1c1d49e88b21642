// A mind with a long memory, for the save tests: it keeps a few thousand notes, so that what it saves is well
// above 256 KB, and gets back exactly what it saved.

import void makeStarterDesigns() from "designs";

void registerEmpireData(Empire@ emp) {
	emp.regScriptData("empire_ai", "BasicAI");
	makeStarterDesigns();
}

class BasicAI {
	float elapsed = 0;
	string[] notes;

	BasicAI(Empire@ emp) {
		notes.resize(4000);
		for (uint i = 0; i < notes.length(); ++i)
			notes[i] = "sighting " + i + " of the long watch over the rim, logged with care and kept for later";
	}

	BasicAI(Empire@ emp, XMLReader@ xml) {
		while (xml.advance()) {
			if (xml.getNodeType() != XN_Element)
				continue;
			if (xml.getNodeName() == "mind")
				elapsed = float(s_to_i(xml.getAttributeValue("elapsed_ms"))) / 1000.f;
			else if (xml.getNodeName() == "note") {
				notes.resize(notes.length() + 1);
				notes[notes.length() - 1] = xml.getAttributeValue("text");
			}
		}
	}

	void tick(Empire@ emp, float time) {
		elapsed += time;
	}

	void onDiplomaticMessage(Empire@ emp, Empire@ from, DiploMsg@ msg) {
		msg.finish();
	}

	void save(XMLWriter@ xml) {
		// Whole milliseconds: the game's number reader takes an integer back exactly, so a loaded mind saves
		// the same text again.
		xml.addElement("mind", true, "elapsed_ms", i_to_s(int(elapsed * 1000.f + 0.5f)));
		for (uint i = 0; i < notes.length(); ++i)
			xml.addElement("note", true, "text", notes[i]);
	}
}
