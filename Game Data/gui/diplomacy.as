// The diplomacy window: the other empires with the played empire's relation to each (not met, peace, war, allied),
// and for the chosen one the treaties in force with their clauses, a proposal to build from the clauses of the
// treaties file, the answer to the last proposal, an answer to what they offer us, war and a request for peace.
// A declaration of war on us brings the window up.

const int windowWidth = 560;
const int windowHeight = 392;
const float refreshSeconds = 0.5f;
const int maxClauses = 8;

// The relation badge's colours, by relation (not met, peace, war, allied).
const Color[] relationColours = {Color(0xFF808080), Color(0xFF3CB45A), Color(0xFFD22828), Color(0xFF3C78DC)};
const string[] relationKeys = {"#UI_DP_NotMet", "#UI_DP_Peace", "#UI_DP_War", "#UI_DP_Allied"};

GuiWindow@ window;
GuiListBox@ empireList;
GuiStaticText@ chosenName;
GuiStaticText@ relationText;
GuiScripted@ badge;
GuiListBox@ treatyList;
GuiCheckBox@[] clauseBoxes;
string[] clauseIds;
GuiButton@ proposeButton;
GuiStaticText@ answerText;
GuiStaticText@ offerText;
GuiButton@ acceptButton;
GuiButton@ rejectButton;
GuiButton@ warButton;
GuiButton@ peaceButton;

// What the window shows, kept to rebuild texts only when they change.
int[] shownEmpires;      // indices of getEmpire, in list order
int[] shownRelations;
int chosen = -1;         // index of getEmpire of the chosen empire, -1 for none
int shownTreatyKey = -1;
int shownOfferKey = -1;
int shownAnswer = -1;
int badgeRelation = 0;
float sinceRefresh = refreshSeconds;
bool escapeBound = false;

// The last proposal the player made: to whom (index of getEmpire) and its id; the answer once it is known.
int proposedTo = -1;
Treaty@ ourProposal;
int proposalAnswer = 0;  // 0 none, 1 waiting, 2 accepted, 3 turned down, 4 not sent


class RelationBadge : ScriptedGuiHandler {
	void draw(GuiElement@ e) {
		recti area = e.getAbsolutePosition();
		drawRect(area, relationColours[badgeRelation]);
		drawRectOutline(area, Color(0xFFE0E0E0));
	}
	EventReturn onKeyEvent(GuiElement@ e, const KeyEvent& k) { return ER_Pass; }
	EventReturn onMouseEvent(GuiElement@ e, const MouseEvent& m) { return ER_Pass; }
	EventReturn onGUIEvent(GuiElement@ e, const GUIEvent& g) { return ER_Pass; }
}

void init() {
}

void build() {
	pos2di at(getScreenWidth() / 2 - windowWidth / 2, 110);
	@window = GuiWindow(recti(at, dim2di(windowWidth, windowHeight)), localize("#UI_DP_Title"), WM_Close, null);
	@empireList = GuiListBox(recti(pos2di(10, 30), dim2di(170, windowHeight - 40)), true, window);
	bindGuiCallback(empireList, "onEmpireChosen");

	int x = 192, w = windowWidth - x - 10;
	@chosenName = GuiStaticText(recti(pos2di(x, 30), dim2di(w - 150, 18)), null, false, false, false, window);
	@badge = GuiScripted(recti(pos2di(windowWidth - 160, 31), dim2di(16, 16)), RelationBadge(), window);
	@relationText = GuiStaticText(recti(pos2di(windowWidth - 138, 30), dim2di(128, 18)), null, false, false, false,
		window);

	GuiStaticText(recti(pos2di(x, 54), dim2di(w, 16)), localize("#UI_DP_Treaties"), false, false, false, window);
	@treatyList = GuiListBox(recti(pos2di(x, 72), dim2di(w, 70)), true, window);

	GuiStaticText(recti(pos2di(x, 150), dim2di(w, 16)), localize("#UI_DP_Clauses"), false, false, false, window);
	uint count = min(getClauseDescCount(), uint(maxClauses));
	for (uint i = 0; i < count; ++i) {
		const ClauseDesc@ desc = getClauseDesc(i);
		recti place(pos2di(x + int(i % 2) * (w / 2), 168 + int(i / 2) * 22), dim2di(w / 2 - 6, 20));
		GuiCheckBox@ box = GuiCheckBox(false, place, desc.name, window);
		box.setToolTip(desc.summary);
		clauseBoxes.resize(i + 1);
		@clauseBoxes[i] = box;
		clauseIds.resize(i + 1);
		clauseIds[i] = desc.id;
	}
	int below = 168 + int((count + 1) / 2) * 22 + 4;
	@proposeButton = GuiButton(recti(pos2di(x, below), dim2di(110, 22)), localize("#UI_DP_Propose"), window);
	bindGuiCallback(proposeButton, "onPropose");
	@answerText = GuiStaticText(recti(pos2di(x + 118, below + 3), dim2di(w - 118, 18)), null, false, false, false, window);

	int offerTop = below + 32;
	@offerText = GuiStaticText(recti(pos2di(x, offerTop), dim2di(w, 36)), null, false, true, false, window);
	@acceptButton = GuiButton(recti(pos2di(x, offerTop + 40), dim2di(110, 22)), localize("#UI_DP_Accept"), window);
	bindGuiCallback(acceptButton, "onAccept");
	@rejectButton = GuiButton(recti(pos2di(x + 118, offerTop + 40), dim2di(110, 22)), localize("#UI_DP_Reject"), window);
	bindGuiCallback(rejectButton, "onReject");

	int bottom = windowHeight - 32;
	@warButton = GuiButton(recti(pos2di(x, bottom), dim2di(130, 22)), localize("#UI_DP_DeclareWar"), window);
	bindGuiCallback(warButton, "onWarButton");
	@peaceButton = GuiButton(recti(pos2di(x + 138, bottom), dim2di(130, 22)), localize("#UI_DP_AskPeace"), window);
	bindGuiCallback(peaceButton, "onPeaceButton");
	chooseRow(-1);
}

// Opens the window, or brings it to the front when it is open.
void openDiplomacy() {
	if (window is null)
		build();
	window.setVisible(true);
	window.bringToFront();
	bindEscapeEvent(window);
	escapeBound = true;
	refresh(true);
	markAll();
}

void closeDiplomacy() {
	if (window is null)
		return;
	window.setVisible(false);
	forgetEscape();
	markUiRect("diplomacy", window);
}

bool isDiplomacyOpen() {
	return window !is null && window.isVisible();
}

void forgetEscape() {
	if (escapeBound)
		clearEscapeEvent(window);
	escapeBound = false;
}

void markAll() {
	markUiRect("diplomacy", window);
	markUiRect("diplomacy.empires", empireList);
	markUiRect("diplomacy.relation", badge);
	markUiRect("diplomacy.treaties", treatyList);
	for (uint i = 0; i < clauseBoxes.length(); ++i)
		markUiRect("diplomacy.clause:" + clauseIds[i], clauseBoxes[i]);
	markUiRect("diplomacy.propose", proposeButton);
	markUiRect("diplomacy.accept", acceptButton);
	markUiRect("diplomacy.reject", rejectButton);
	markUiRect("diplomacy.war", warButton);
	markUiRect("diplomacy.peace", peaceButton);
}

// War declared on us: the window comes up with the declaring empire chosen.
void onWar(const Empire@ by) {
	openDiplomacy();
	for (uint i = 0; i < shownEmpires.length(); ++i)
		if (getEmpire(uint(shownEmpires[i])) is by)
			chooseRow(int(i));
}

void tick(float seconds) {
	if (window is null || !window.isVisible()) {
		if (escapeBound) { // closed by its own button or by Escape
			forgetEscape();
			markUiRect("diplomacy", window);
		}
		return;
	}
	sinceRefresh += seconds;
	if (sinceRefresh < refreshSeconds)
		return;
	sinceRefresh = 0;
	refresh(false);
}

void deinit() {
	if (window !is null) {
		forgetEscape();
		window.remove();
	}
	@ourProposal = null;
	clauseBoxes.resize(0);
	@window = null;
}

// The played empire's relation to another: 0 not met, 1 peace, 2 war, 3 allied.
int relationTo(const Empire@ player, const Empire@ other) {
	if (player.isEnemy(other))
		return 2;
	if (player.isAllied(other))
		return 3;
	return player.hasMet(other) ? 1 : 0;
}

bool listable(const Empire@ player, const Empire@ other) {
	return other !is null && other.isValid() && other !is player;
}

const Empire@ chosenEmpire() {
	return chosen < 0 ? null : getEmpire(uint(chosen));
}

// The list of the other empires is rebuilt when one comes or goes, a row's text when its relation changes.
void refresh(bool always) {
	Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	uint listed = 0;
	bool same = true;
	for (uint i = 0, n = getEmpireCount(); same && i < n; ++i)
		if (listable(player, getEmpire(i)))
			same = listed < shownEmpires.length() && shownEmpires[listed++] == int(i);
	if (!same || listed != shownEmpires.length()) {
		int[] empires;
		for (uint i = 0, n = getEmpireCount(); i < n; ++i)
			if (listable(player, getEmpire(i)))
				append(empires, int(i));
		shownEmpires = empires;
		shownRelations.resize(empires.length());
		empireList.clear();
		for (uint i = 0; i < empires.length(); ++i) {
			shownRelations[i] = -1;
			empireList.addItem(getEmpire(uint(empires[i])).getName(), uint(empires[i]));
		}
		int row = -1;
		for (uint i = 0; i < empires.length(); ++i)
			if (empires[i] == chosen)
				row = int(i);
		if (row < 0 && empires.length() > 0)
			row = 0;
		chooseRow(row);
	}
	for (uint i = 0; i < shownEmpires.length(); ++i) {
		const Empire@ other = getEmpire(uint(shownEmpires[i]));
		int relation = relationTo(player, other);
		if (relation == shownRelations[i])
			continue;
		shownRelations[i] = relation;
		empireList.setItem(i, other.getName() + " - " + localize(relationKeys[relation]));
		if (shownEmpires[i] == chosen) {
			badgeRelation = relation;
			relationText.setText(localize(relationKeys[relation]));
		}
	}
	refreshChosen(player, always);
}

void chooseRow(int row) {
	chosen = row < 0 ? -1 : shownEmpires[uint(row)];
	empireList.setSelected(row);
	shownTreatyKey = -1;
	shownOfferKey = -1;
	shownAnswer = -1;
	const Empire@ other = chosenEmpire();
	chosenName.setText(other is null ? localize("#UI_DP_NoEmpire") : other.getName());
	if (other is null) {
		relationText.setText(null);
		badgeRelation = 0;
	} else {
		badgeRelation = relationTo(getActiveEmpire(), other);
		relationText.setText(localize(relationKeys[badgeRelation]));
	}
	bool some = other !is null;
	proposeButton.setEnabled(some);
	warButton.setEnabled(some);
	peaceButton.setEnabled(some);
	refreshChosen(getActiveEmpire(), true);
}

// The treaties with the chosen empire, its offer to us and the answer to our proposal: each text is set again only
// when its key (treaty ids and clause counts, the offer's id or topic, the answer) changed.
void refreshChosen(Empire@ player, bool always) {
	const Empire@ other = chosenEmpire();
	TreatyList walker;
	walker.prepare(player);
	int treatyKey = 0;
	if (other !is null)
		for (uint i = 0, n = walker.getTreatyCount(); i < n; ++i) {
			Treaty@ treaty = walker.getTreaty(i);
			if (treaty !is null && joins(treaty, player, other))
				treatyKey = treatyKey * 31 + treaty.getID() * 8 + int(treaty.clauseCount) + 1;
		}
	if (always || treatyKey != shownTreatyKey) {
		shownTreatyKey = treatyKey;
		showTreaties(walker, player, other);
	}
	settleAnswer();
	if (always || proposalAnswer != shownAnswer) {
		shownAnswer = proposalAnswer;
		answerText.setText(answerLine());
	}
	int offerKey = 0;
	Treaty@ offer = incomingProposal(walker, player, other);
	if (offer !is null)
		offerKey = offer.getID() * 2 + 1;
	else {
		DiploMsg@ message = walker.getMessage();
		if (message !is null)
			offerKey = -1 - int(message.getTopic());
	}
	walker.prepare(null);
	if (always || offerKey != shownOfferKey) {
		shownOfferKey = offerKey;
		showOffer(player, other);
	}
}

void append(int[]& list, int value) {
	list.resize(list.length() + 1);
	list[list.length() - 1] = value;
}

void appendText(string[]& list, const string &in value) {
	list.resize(list.length() + 1);
	list[list.length() - 1] = value;
}

bool joins(Treaty@ treaty, const Empire@ a, const Empire@ b) {
	const Empire@ from = treaty.getFromEmpire();
	const Empire@ to = treaty.getToEmpire();
	return (from is a && to is b) || (from is b && to is a);
}

string clauseNames(Treaty@ treaty) {
	string names;
	for (uint c = 0; c < treaty.clauseCount; ++c) {
		Clause@ clause = treaty.getClause(c);
		if (clause is null)
			continue;
		if (names.length() > 0)
			names += ", ";
		names += clause.name;
	}
	return names;
}

void showTreaties(TreatyList& walker, Empire@ player, const Empire@ other) {
	treatyList.clear();
	if (other is null)
		return;
	for (uint i = 0, n = walker.getTreatyCount(); i < n; ++i) {
		Treaty@ treaty = walker.getTreaty(i);
		if (treaty !is null && joins(treaty, player, other))
			treatyList.addItem(clauseNames(treaty), uint(treaty.getID()));
	}
	if (treatyList.getItemCount() == 0)
		treatyList.addItem(localize("#UI_DP_NoTreaties"));
}

// The chosen empire's pending proposal to us.
Treaty@ incomingProposal(TreatyList& walker, Empire@ player, const Empire@ other) {
	if (other is null)
		return null;
	Treaty@ treaty = walker.getProposedTreaty(other);
	if (treaty is null || !treaty.isProposed() || treaty.getToEmpire() !is player)
		return null;
	return treaty;
}

// What waits for our answer: the chosen empire's proposal, else the first message in our inbox.
void showOffer(Empire@ player, const Empire@ other) {
	TreatyList walker;
	walker.prepare(player);
	Treaty@ offer = incomingProposal(walker, player, other);
	string text;
	if (offer !is null) {
		text = localize("#UI_DP_TheyPropose") + clauseNames(offer);
	} else {
		DiploMsg@ message = walker.getMessage();
		if (message !is null)
			text = localize(message.getTopic() == DT_Peace ? "#UI_DP_PeaceAsked" : "#UI_DP_MessageWaits");
	}
	walker.prepare(null);
	bool waiting = text.length() > 0;
	if (waiting && other !is null) // the log tells a watcher what waits for the player's answer
		print("Diplomacy window: waiting from " + other.getName() + ": " + text);
	offerText.setText(waiting ? text : localize("#UI_DP_NothingOffered"));
	acceptButton.setEnabled(waiting);
	rejectButton.setEnabled(waiting);
}

// Our last proposal, read from the treaty itself: the other side's answer sets its state.
void settleAnswer() {
	if (proposalAnswer != 1 || ourProposal is null)
		return;
	if (ourProposal.isActive())
		proposalAnswer = 2;
	else if (!ourProposal.isProposed())
		proposalAnswer = 3;
	if (proposalAnswer != 1)
		@ourProposal = null;
}

string answerLine() {
	if (proposalAnswer == 0 || proposedTo != chosen)
		return "";
	const string[] keys = {"", "#UI_DP_Waiting", "#UI_DP_Accepted", "#UI_DP_Rejected", "#UI_DP_NotSent"};
	return localize(keys[proposalAnswer]);
}

// The text the window shows for the answer to our last proposal (empty when there is none for the chosen empire).
string diplomacyAnswer() {
	return answerText is null ? "" : answerText.getText();
}

// The chosen empire's name as the window shows it.
string diplomacyChosen() {
	return chosenName is null ? "" : chosenName.getText();
}

// The chosen empire's relation as the window shows it.
string diplomacyRelation() {
	return relationText is null ? "" : relationText.getText();
}

// Chooses an empire by its name; false when the window does not list it.
bool chooseDiplomacyEmpire(const string &in name) {
	if (window is null)
		return false;
	for (uint i = 0; i < shownEmpires.length(); ++i)
		if (getEmpire(uint(shownEmpires[i])).getName() == name) {
			chooseRow(int(i));
			return true;
		}
	return false;
}

// Ticks the clause with that id for the next proposal; false when the window has no such clause.
bool tickClause(const string &in id, bool on) {
	for (uint i = 0; i < clauseIds.length(); ++i)
		if (clauseIds[i] == id) {
			clauseBoxes[i].setChecked(on);
			return true;
		}
	return false;
}

bool onEmpireChosen(const GUIEvent@ e) {
	if (e.EventType != GEVT_Listbox_Changed && e.EventType != GEVT_Listbox_Selected_Again)
		return false;
	chooseRow(empireList.getSelected());
	return true;
}

bool onPropose(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	proposeTicked();
	return true;
}

// Proposes the ticked clauses to the chosen empire.
void proposeTicked() {
	string[] ids;
	for (uint i = 0; i < clauseBoxes.length(); ++i)
		if (clauseBoxes[i].isChecked())
			appendText(ids, clauseIds[i]);
	propose(ids);
}

// Proposes a treaty of those clauses to the chosen empire; the answer shows in the window.
void propose(const string[]& ids) {
	Empire@ player = getActiveEmpire();
	const Empire@ other = chosenEmpire();
	if (player is null || other is null || ids.length() == 0)
		return;
	TreatyFactory@ factory = TreatyFactory();
	factory.prepare(player, other);
	Treaty@ treaty = factory.get_treaty();
	for (uint i = 0; i < ids.length(); ++i)
		treaty.addClause(ids[i], false);
	bool sent = factory.propose();
	factory.clear();
	@ourProposal = null;
	if (sent) {
		TreatyList walker;
		walker.prepare(player);
		@ourProposal = walker.getProposedTreaty(other);
		walker.prepare(null);
	}
	proposedTo = chosen;
	proposalAnswer = ourProposal !is null ? 1 : 4;
	refresh(true);
}

bool onAccept(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	answerOffer(true);
	return true;
}

bool onReject(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	answerOffer(false);
	return true;
}

// Answers the chosen empire's proposal, else the first message in our inbox.
void answerOffer(bool yes) {
	Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	const Empire@ other = chosenEmpire();
	TreatyList walker;
	walker.prepare(player);
	if (incomingProposal(walker, player, other) !is null) {
		walker.setAcceptance(other, yes);
	} else {
		walker.answerMessage(yes);
	}
	walker.prepare(null);
	shownOfferKey = -2;
	refresh(true);
}

bool onWarButton(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	declareWar();
	return true;
}

// War on the chosen empire: the declaration goes to them, and their answer makes it war on both sides.
void declareWar() {
	Empire@ player = getActiveEmpire();
	const Empire@ other = chosenEmpire();
	if (player is null || other is null || player.isEnemy(other))
		return;
	player.sendMessage(other, DT_War, DM_Angry, DA_Aggressive);
}

bool onPeaceButton(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	askForPeace();
	return true;
}

// A request for peace is a treaty of peace proposed to the chosen empire.
void askForPeace() {
	string[] ids = {"peace"};
	propose(ids);
}
