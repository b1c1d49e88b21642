// The message log: the played empire's messages, newest first, in their colours and with their links, in a window at
// the bottom left that a list narrows to one category. Object links select or focus the object by themselves; the
// hook links registered here open the window they name.

import void openPlanetWindow(Object@ planet) from "planet_window";
import void openDesigner() from "designer";
import void openResearch() from "research";
import void openDiplomacy() from "diplomacy";
import void openFleets() from "fleets";

const uint shownMessages = 40;
const int logWidth = 440;
const int logHeight = 150; // clear of the rows where the galaxy is box-dragged
const float refreshSeconds = 0.25f;
// The categories the game posts in, in the list's order after "all"; others join the list when a message has one.
const string[] knownCategories = {"build", "research", "war", "diplomacy", "misc"};

GuiWindow@ logWindow;
GuiComboBox@ filter;
GuiPanel@ logPanel;
GuiExtText@ logText;
string[] categories;
int seenCount = -1;
int seenNewest = -1;
int seenFilter = -1;
float sinceRefresh = refreshSeconds;
const float walkSeconds = 2;
float sinceWalk = walkSeconds;
double seenLastMessage = -1;
string shownText;

void init() {
	hookLink("emp", "onEmpireLink");
	hookLink("qv-ss", "onSubSystemLink");
	hookLink("ui", "onWindowLink");
	int top = getScreenHeight() - logHeight - 8;
	@logWindow = GuiWindow(recti(pos2di(8, top), dim2di(logWidth, logHeight)), localize("#UI_ML_Title"), WM_Close, null);
	@filter = GuiComboBox(recti(pos2di(logWidth - 150, 22), dim2di(140, 20)), logWindow);
	filter.addItem(localize("#UI_ML_All"));
	for (uint i = 0; i < knownCategories.length(); ++i)
		addCategory(knownCategories[i]);
	filter.setSelected(0);
	@logPanel = GuiPanel(recti(pos2di(6, 44), dim2di(logWidth - 12, logHeight - 50)), false, SBM_Auto, SBM_Invisible,
		logWindow);
	@logText = GuiExtText(recti(pos2di(4, 2), dim2di(logWidth - 40, 16)), logPanel);
	logText.setShadow(Color(0xa0000000));
	// Empire names come in their empires' colours, some nearly as dark as the panel: drawn lifted here, unchanged
	// everywhere else.
	logText.setMinimumBrightness(120);
	markAll();
}

void markAll() {
	markUiRect("message_log", logWindow);
	markUiRect("message_log.filter", filter);
}

void addCategory(const string &in category) {
	categories.resize(categories.length() + 1);
	categories[categories.length() - 1] = category;
	string key = "#UI_ML_Cat_" + category;
	string shown = localize(key);
	filter.addItem(shown == key ? category : shown);
}

// Opens the log, or brings it to the front; the newest message is at the top.
void openMessageLog() {
	if (logWindow is null)
		return;
	logWindow.setVisible(true);
	logWindow.bringToFront();
	bindEscapeEvent(logWindow);
	seenCount = -1;
	refreshLog();
	markAll();
}

// The empire's time of its last message tells of a new one without walking the log; a walk every few seconds
// catches a second message at the same game time (while paused).
void tick(float seconds) {
	sinceRefresh += seconds;
	sinceWalk += seconds;
	if (sinceRefresh < refreshSeconds || logWindow is null || !logWindow.isVisible())
		return;
	sinceRefresh = 0;
	Empire@ emp = getPlayerEmpire();
	if (emp is null)
		return;
	if (emp.lastMessage == seenLastMessage && filter.getSelected() == seenFilter && sinceWalk < walkSeconds)
		return;
	sinceWalk = 0;
	seenLastMessage = emp.lastMessage;
	refreshLog();
}

// The text is laid out again only when a message came or the category changed.
void refreshLog() {
	Empire@ emp = getPlayerEmpire();
	if (emp is null || logText is null)
		return;
	EmpireMessages walk;
	walk.prepare(emp);
	int count = int(walk.getCount());
	int newest = count > 0 ? walk.getID() : -1;
	int chosen = filter.getSelected();
	if (count == seenCount && newest == seenNewest && chosen == seenFilter)
		return;
	seenCount = count;
	seenNewest = newest;
	seenFilter = chosen;
	string wanted = chosen > 0 && uint(chosen) <= categories.length() ? categories[chosen - 1] : "";
	// Newest first; a reset ends each message, so that a colour or link left open stays in its own line.
	string text;
	uint lines = 0;
	for (bool more = count > 0; more && lines < shownMessages; more = walk.nextMsg()) {
		string category = walk.getCategory();
		if (!knownCategory(category))
			addCategory(category);
		if (wanted.length() > 0 && category != wanted)
			continue;
		if (lines > 0)
			text += "#r#\n";
		text += escapeEmpireNames(walk.getMsg());
		++lines;
	}
	walk.prepare(null);
	if (lines == 0)
		text = localize("#UI_ML_None");
	shownText = text;
	logText.setText(text);
	logPanel.fitChildren();
	logPanel.setScrollPos(pos2di(0, 0));
	print("Message log: showing " + lines + " messages" + (wanted.length() > 0 ? " of " + wanted : ""));
}

// The text the log shows, and the category it is narrowed to ("" for all), also for the interface tests.
string@ messageLogText() {
	return shownText;
}

void chooseCategory(const string &in category) {
	int index = 0;
	for (uint i = 0; i < categories.length(); ++i)
		if (categories[i] == category)
			index = int(i) + 1;
	filter.setSelected(index);
	refreshLog();
}

bool knownCategory(const string &in category) {
	for (uint i = 0; i < categories.length(); ++i)
		if (categories[i] == category)
			return true;
	return false;
}

// Messages that name an empire by a link carry its name as it is: a '#' in it would start markup, so it is doubled.
string escapeEmpireNames(const string &in message) {
	if (message.find("#link:h:emp:") < 0)
		return message;
	string text = message;
	for (uint i = 0; i < getEmpireCount(); ++i) {
		const Empire@ emp = getEmpire(i);
		if (emp is null)
			continue;
		string name = emp.getName();
		if (name.find("#") < 0)
			continue;
		string escaped = escape(name);
		for (int at = text.find(name); at >= 0; at = text.find(name, at + int(escaped.length()))) {
			text = text.substr(0, at) + escaped + text.substr(at + name.length(), text.length());
		}
	}
	return text;
}

// "#link:h:emp:<id>#": an empire met or named in a message opens the diplomacy window.
void onEmpireLink(string@ id) {
	if (id is null)
		return;
	const Empire@ emp = getEmpireByID(s_to_i(id));
	if (emp is null) {
		print("Message log: no empire " + id);
		return;
	}
	print("Message log: empire " + id + " " + emp.getName());
	openDiplomacy();
}

// "#link:h:qv-ss:<id>#": a subsystem or structure that research unlocked opens the research window.
void onSubSystemLink(string@ id) {
	if (id is null)
		return;
	print("Message log: subsystem " + id);
	openResearch();
}

// "#link:h:ui:<window>#": a window by its name ("designer", "research", "diplomacy", "fleets", "messages"), or
// "planet:<object id>" for a planet's window.
void onWindowLink(string@ name) {
	if (name is null)
		return;
	print("Message log: window " + name);
	if (name == "designer")
		openDesigner();
	else if (name == "research")
		openResearch();
	else if (name == "diplomacy")
		openDiplomacy();
	else if (name == "fleets")
		openFleets();
	else if (name == "messages")
		openMessageLog();
	else if (name.beginsWith("planet:"))
		openPlanetWindow(getObjectByID(uint(s_to_i(name.substr(7, name.length())))));
}

void deinit() {
	@logText = null;
	@logPanel = null;
	@filter = null;
	if (logWindow !is null) {
		clearEscapeEvent(logWindow);
		logWindow.remove();
	}
	@logWindow = null;
}
