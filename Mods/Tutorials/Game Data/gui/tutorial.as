// The tutorial: a window at the top left that walks a new player through the first hour, one step at a time. Each
// step is something the player does (select the homeworld, open its window, queue a Scout, send the scouts out,
// design a ship, pick research, settle a planet, meet the neighbour, offer peace, save); the game tells when it is
// done and the window moves on. Every step is watched from the start, so one the player did early is passed at once
// when its turn comes. Closing the window ends nothing: the steps go on being watched and logged.
// Each step passed is logged as "Tutorial: step N <name> done".

const int windowWidth = 320;
const int windowHeight = 170;
const float checkSeconds = 0.25f;

const string[] stepNames = {"select_homeworld", "open_planet_window", "queue_scout", "send_scouts", "design_ship",
	"pick_research", "colonise", "meet_neighbour", "propose_peace", "save_game"};

GuiWindow@ window;
GuiStaticText@ counterText;
GuiStaticText@ stepText;
bool windowShown = false;

// The step the window shows (stepNames.length() once all are done), and what has been seen done so far.
uint current = 0;
bool[] seen;
float sinceCheck = checkSeconds;

// What the game held when the tutorial started, to tell the player's doings from it.
Object@ home;
uint designsAtStart = 0;
uint savesAtStart = 0;
string researchAtStart;
bool baseline = false;
uint selectionSeen = 0;

// Set by the game's event, which may come on another thread (the module's entry points never run at once).
bool planetTaken = false;

void init() {
	seen.resize(stepNames.length());
	for (uint i = 0; i < seen.length(); ++i)
		seen[i] = false;
	pos2di at(10, 64);
	@window = GuiWindow(recti(at, dim2di(windowWidth, windowHeight)), localize("#TUT_Title"), WM_Close, null);
	// Text, word wrap, border, background.
	@counterText = GuiStaticText(recti(pos2di(12, 26), dim2di(windowWidth - 24, 18)), "", false, false, false, window);
	@stepText = GuiStaticText(recti(pos2di(12, 48), dim2di(windowWidth - 24, windowHeight - 58)), "", true, false,
		false, window);
	windowShown = true;
	showStep();
}

void deinit() {
	@counterText = null;
	@stepText = null;
	if (window !is null)
		window.remove();
	@window = null;
	@home = null;
}

// ---- The window ----------------------------------------------------------------------------------------------

void showStep() {
	if (window is null)
		return;
	if (current < stepNames.length()) {
		counterText.setText(localize("#TUT_Step") + " " + (current + 1) + " / " + stepNames.length());
		stepText.setText(localize("#TUT_" + stepNames[current]));
	}
	else {
		counterText.setText(localize("#TUT_Finished"));
		stepText.setText(localize("#TUT_done"));
	}
	markAll();
}

void markAll() {
	markUiRect("tutorial", window);
	markUiRect("tutorial.text", stepText);
}

// The close button hides the window; that is told once, and the watching goes on.
void noticeWindow() {
	bool shown = window !is null && window.isVisible();
	if (shown == windowShown)
		return;
	windowShown = shown;
	if (!shown)
		print("Tutorial: window closed");
	markAll();
}

// ---- Watching ------------------------------------------------------------------------------------------------

void tick(float seconds) {
	noticeWindow();
	sinceCheck += seconds;
	if (sinceCheck < checkSeconds)
		return;
	sinceCheck = 0;
	if (!takeBaseline())
		return;
	for (uint i = 0; i < stepNames.length(); ++i)
		if (!seen[i])
			seen[i] = isDone(i);
	advance();
}

// Steps pass in order: a step seen done early passes as soon as those before it have.
void advance() {
	bool moved = false;
	while (current < stepNames.length() && seen[current]) {
		print("Tutorial: step " + (current + 1) + " " + stepNames[current] + " done");
		++current;
		moved = true;
	}
	if (!moved)
		return;
	if (current == stepNames.length())
		print("Tutorial: finished");
	showStep();
}

// What the empire starts with, once its homeworld and its data are there.
bool takeBaseline() {
	if (baseline)
		return true;
	Empire@ player = getActiveEmpire();
	if (player is null || player.getSubSysDataCnt() == 0)
		return false;
	@home = findHome(player);
	if (home is null)
		return false;
	designsAtStart = player.getShipLayoutCnt();
	researchAtStart = researchTarget(player);
	savesAtStart = getPlayerSaveCount();
	selectionSeen = getSelectionId();
	baseline = true;
	print("Tutorial: started at " + home.getName());
	return true;
}

Object@ findHome(const Empire@ player) {
	SysObjList list;
	for (uint s = 0; s < getSystemCount(); ++s) {
		list.prepare(getSystem(s));
		for (uint i = 0; i < list.childCount; ++i) {
			Object@ obj = list.getChild(i);
			if (obj !is null && obj.toPlanet() !is null && obj.getOwner() is player) {
				list.prepare(null);
				return obj;
			}
		}
	}
	list.prepare(null);
	return null;
}

bool isDone(uint step) {
	Empire@ player = getActiveEmpire();
	switch (step) {
	case 0: return homeSelected();
	case 1: return isUiMarkShown("planet_window");
	case 2: return scoutQueued();
	case 3: return scoutSent(player);
	case 4: return player.getShipLayoutCnt() > designsAtStart;
	case 5: return researchTarget(player) != researchAtStart;
	case 6: return planetTaken;
	case 7: return neighbourMet(player) !is null;
	case 8: return peaceOffered(player);
	case 9: return getPlayerSaveCount() > savesAtStart; // the autosave is not the player's doing
	}
	return false;
}

// The selection is read again only when it changed.
bool homeSelected() {
	uint id = getSelectionId();
	if (id == selectionSeen)
		return false;
	selectionSeen = id;
	for (uint i = 0, n = getSelectedObjectCount(); i < n; ++i)
		if (getSelectedObject(i) is home)
			return true;
	return false;
}

bool scoutQueued() {
	for (uint i = 0, n = home.getConstructionQueueSize(); i < n; ++i)
		if (home.getConstructionName(i) == "Scout")
			return true;
	return false;
}

// A Scout of the player's under a move the player gave (not one of its own standing orders).
bool scoutSent(const Empire@ player) {
	SysObjList list;
	OrderList orders;
	bool sent = false;
	for (uint s = 0; s < getSystemCount() && !sent; ++s) {
		list.prepare(getSystem(s));
		for (uint i = 0; i < list.childCount && !sent; ++i) {
			Object@ obj = list.getChild(i);
			if (obj is null || obj.getOwner() !is player || !isScout(obj) || !orders.prepare(obj))
				continue;
			for (uint o = 0, n = orders.getOrderCount(); o < n && !sent; ++o) {
				Order@ order = orders.getOrder(o);
				sent = order !is null && !order.isAutomation()
					&& (order.getType() == OrdT_Move || order.getType() == OrdT_Goto);
			}
		}
	}
	orders.prepare(null);
	list.prepare(null);
	return sent;
}

bool isScout(Object@ obj) {
	HulledObj@ ship = obj.toHulledObj();
	if (ship is null)
		return false;
	const HullLayout@ design = ship.getHull();
	return design !is null && design.getName() == "Scout";
}

string researchTarget(Empire@ player) {
	ResearchWeb web;
	web.prepare(player);
	int link = -1;
	const WebItem@ target = web.getActiveTech(link);
	string id = target is null ? "" : target.get_descriptor().get_id();
	web.prepare(null);
	return id;
}

// Another empire of the game (not the special ones) that the player has met.
const Empire@ neighbourMet(const Empire@ player) {
	for (uint i = 0, n = getEmpireCount(); i < n; ++i) {
		const Empire@ other = getEmpire(i);
		if (other !is null && other !is player && other.isValid() && player.hasMet(other))
			return other;
	}
	return null;
}

// Peace offered to an empire met: the proposal while it waits for the answer, the treaty once it holds.
bool peaceOffered(Empire@ player) {
	TreatyList walker;
	walker.prepare(player);
	bool offered = false;
	for (uint i = 0, n = getEmpireCount(); i < n && !offered; ++i) {
		const Empire@ other = getEmpire(i);
		if (other is null || other is player || !other.isValid() || !player.hasMet(other))
			continue;
		Treaty@ proposal = walker.getProposedTreaty(other);
		offered = proposal !is null && proposal.getFromEmpire() is player && hasPeace(proposal);
	}
	for (uint i = 0, n = walker.getTreatyCount(); i < n && !offered; ++i) {
		Treaty@ treaty = walker.getTreaty(i);
		offered = treaty !is null && hasPeace(treaty)
			&& (treaty.getFromEmpire() is player || treaty.getToEmpire() is player);
	}
	walker.prepare(null);
	return offered;
}

bool hasPeace(Treaty@ treaty) {
	for (uint c = 0; c < treaty.clauseCount; ++c) {
		Clause@ clause = treaty.getClause(c);
		if (clause !is null && clause.id == "peace")
			return true;
	}
	return false;
}

// ---- The game's event ------------------------------------------------------------------------------------------

// A planet the player took; the homeworld, given at the start, is not one.
void onPlanetTaken(const Object@ planet) {
	if (baseline && planet !is null && planet !is home)
		planetTaken = true;
}

// The step the tutorial shows (0 for the first; the number of steps once all are done), for other modules.
uint tutorialStep() {
	return current;
}
