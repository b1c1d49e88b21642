// The minds of the empires: every empire gets a BasicAI when it is registered, and those the computer runs play
// with it. A mind thinks every few game seconds, faster at a higher AI_DIFFICULTY; its play is in "ai_play".

import void makeStarterDesigns() from "designs";
import void think(Empire@ emp, float elapsed, int[]@ memory) from "ai_play";

void registerEmpireData(Empire@ emp) {
	emp.regScriptData("empire_ai", "BasicAI");
	makeStarterDesigns();
}

// The lobby's teams: empires of one team meet at the start and see what the other sees; their minds never go to
// war with each other (see "ai_play").
void registerTeam(Empire@ emp, Empire@ mate, int team) {
	emp.addVisibility(mate);
	mate.addVisibility(emp);
	print(emp.getName() + " and " + mate.getName() + " are allies in team " + team);
}

// Empires of different teams when the game starts in war.
void registerHostilities(Empire@ emp, Empire@ other) {
	emp.setEnemy(other, true);
	other.setEnemy(emp, true);
	print(emp.getName() + " and " + other.getName() + " are at war from the start");
}

// The empire's place in the list of empires, by its bit in the empires' masks (0 for one without a bit).
int slotOf(Empire@ emp) {
	uint bit = emp.getMask();
	int slot = 0;
	while (bit > 1) {
		bit >>= 1;
		++slot;
	}
	return slot;
}

// Where the mind's memory is kept (see "ai_play"): at war, and the ships it had lost when the war began. A save
// keeps the first four places under these names (when it last asked for peace and what its fleet strikes at are
// forgotten).
const uint atWar = 1, lostAtWar = 2;
const string[] memoryNames = {"home", "war", "lost", "fleet"};

class BasicAI {
	float elapsed = 0;      // game seconds this mind has been at work
	float nextThought = 0;  // when it thinks again
	int[] memory = {0, -1, 0, 0, -1000};
	bool staggered = false; // the wait after the first thought (of this game or since loading) was lengthened

	BasicAI(Empire@ emp) {
	}

	// A saved game: the state written by save(). Files from before the mind played keep the fresh memory.
	BasicAI(Empire@ emp, XMLReader@ xml) {
		while (xml.advance()) {
			if (xml.getNodeType() != XN_Element || xml.getNodeName() != "mind")
				continue;
			elapsed = float(s_to_i(xml.getAttributeValue("elapsed_ms"))) / 1000.f;
			nextThought = elapsed;
			for (uint i = 0; i < memoryNames.length(); ++i)
				if (xml.hasAttribute(memoryNames[i]))
					memory[i] = s_to_i(xml.getAttributeValue(memoryNames[i]));
		}
	}

	void tick(Empire@ emp, float time) {
		elapsed += time;
		if (!emp.isAI() || !emp.isValid() || elapsed < nextThought)
			return;
		float interval = 6.f - clamp(emp.getSetting("Difficulty"), 0.f, 5.f);
		nextThought = elapsed + interval;
		if (!staggered) {
			// Minds of one difficulty think at one rate, and they all think first when the game starts: after that
			// first thought each waits its own quarter of the interval longer, so that the empires' thoughts fall in
			// different frames rather than all in one.
			staggered = true;
			nextThought += interval * float(slotOf(emp) % 4) / 4.f;
		}
		answerProposals(emp);
		think(emp, elapsed, memory);
	}

	// A declaration of war makes it war on both sides, whoever receives it, and ends the treaties between them.
	// Peace is welcome unless this mind is winning its war; anything else is put aside. A player's messages wait
	// for the player's own answer in the diplomacy window.
	void onDiplomaticMessage(Empire@ emp, Empire@ from, DiploMsg@ msg) {
		if (msg.getTopic() == DT_War && from !is null && !from.isEnemy(emp)) {
			from.clearTreatiesWith(emp);
			emp.clearTreatiesWith(from);
			from.setEnemy(emp, true);
		}
		if (!emp.isAI() && msg.getTopic() != DT_War)
			return;
		if (msg.getTopic() == DT_Peace)
			msg.setResponse(!winning(emp));
		msg.finish();
	}

	// The treaties other empires propose: each clause must suit this mind, or the whole treaty is turned down.
	void answerProposals(Empire@ emp) {
		TreatyList treaties;
		treaties.prepare(emp);
		for (uint i = 0, n = getEmpireCount(); i < n; ++i) {
			Empire@ other = getEmpire(i);
			if (other is null || other is emp)
				continue;
			Treaty@ offer = treaties.getProposedTreaty(other);
			if (offer !is null && offer.isProposed() && offer.getToEmpire() is emp)
				treaties.setAcceptance(other, welcome(emp, other, offer));
		}
		treaties.prepare(null);
	}

	bool welcome(Empire@ emp, Empire@ other, Treaty@ offer) {
		for (uint c = 0; c < offer.clauseCount; ++c) {
			Clause@ clause = offer.getClause(c);
			if (clause is null)
				return false;
			string id = clause.id;
			if (id == "peace" && winning(emp))
				return false;
			if (id == "trade" && emp.isEnemy(other) && winning(emp))
				return false;
			if (id != "peace" && id != "trade")
				return false;
		}
		return offer.clauseCount > 0;
	}

	bool winning(Empire@ emp) {
		if (memory[atWar] < 0)
			return false;
		int lost = int(emp.getStat("ShipsLost")) - memory[lostAtWar];
		return lost == 0 && emp.getSetting("Difficulty") >= 4.f;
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
		xml.addElement("mind", true, "elapsed_ms", i_to_s(int(elapsed * 1000.f + 0.5f)), memoryNames[0],
			i_to_s(memory[0]), memoryNames[1], i_to_s(memory[1]), memoryNames[2], i_to_s(memory[2]), memoryNames[3],
			i_to_s(memory[3]));
	}
}
