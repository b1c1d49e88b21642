// The planet window: one planet of the played empire (or a ship or station with a build bay) and what it makes. On
// the left the planet's population, stores, structures (build from the empire's list, remove) and its governor; on
// the right the build queue (remove, move up or down, repeat, pause) and one button per design of the empire, which
// queues that many ships. A foreign planet shows only who holds it.

import const HullLayout@ findDesign(const string &in name) from "build_count";
import void askCount(int kind, Object@ target, const string &in name) from "build_count";
import void closeBuildCount() from "build_count";
import void showDockedShips(Object@ obj) from "docked_ships";
import void refreshDockedShips() from "docked_ships";
import void closeDockedShips() from "docked_ships";

// The kinds of multi-build (as "build_count" numbers them).
const int countAt = 0;
const int countInSystem = 1;
const int countStructure = 2;

const int windowWidth = 560;
const int windowHeight = 450;
const int columnWidth = 260;
const int rightColumn = 290;
const int designButtonWidth = 126;
const int designButtonHeight = 24;
const float refreshSeconds = 0.5f;
const uint maxCount = 999;

GuiWindow@ window;
GuiExtText@ infoText;
GuiExtText@ storesText;
GuiStaticText@ structuresLabel;
GuiListBox@ structureList;
GuiButton@ removeStructureButton;
GuiComboBox@ structureChoice;
GuiButton@ buildStructureButton;
GuiCheckBox@ governorBox;
GuiComboBox@ governorChoice;
GuiStaticText@ queueLabel;
GuiListBox@ queueList;
GuiButton@ removeButton;
GuiButton@ upButton;
GuiButton@ downButton;
GuiCheckBox@ repeatBox;
GuiCheckBox@ pauseBox;
GuiStaticText@ designsLabel;
GuiEditBox@ countBox;
GuiPanel@ designPanel;
GuiButton@[] designButtons;
string[] designNames;

// What the window shows, and what it last wrote, so that a text is set only when its value changed.
Object@ shown;
bool ownPlanet = false;
float sinceRefresh = refreshSeconds;
int shownPopulation = -1;
int shownMaxPopulation = -1;
uint shownStructures = uint(-1);
uint infoStructures = uint(-1);
uint infoMaxStructures = uint(-1);
uint shownUnlocked = uint(-1);
int[] shownStores;
uint shownQueueSize = uint(-1);
int[] shownProgress;
uint shownDesignCount = uint(-1);
float shownHullChange = -1;
bool queueDirty = true;
string[] structureDefs;

// Opens the window on an object, or brings it to the front when it is open. What fits the object shows: a planet of
// the played empire everything, one of another empire only its holder, a ship or station with a build bay its queue
// and designs. Anything else is refused.
void openPlanetWindow(Object@ obj) {
	if (obj is null)
		return;
	string refusal;
	if (!canShow(obj, refusal)) {
		print("Planet window: " + refusal);
		return;
	}
	if (window is null)
		build();
	@shown = obj;
	ownPlanet = obj.toPlanet() !is null && obj.getOwner() is getActiveEmpire();
	window.setText(obj.getName());
	forgetShown();
	arrange();
	refresh();
	window.setVisible(true);
	window.bringToFront();
	clearEscapeEvent(window);
	bindEscapeEvent(window);
	markAll();
	print("Planet window: showing " + obj.getName());
}

bool canShow(Object@ obj, string&out refusal) {
	const Empire@ player = getActiveEmpire();
	if (obj.toPlanet() !is null)
		return true;
	HulledObj@ hulled = obj;
	if (hulled !is null && obj.getOwner() is player) {
		const HullLayout@ hull = hulled.getHull();
		if (hull !is null && hull.hasSystemWithTag("BuildBay"))
			return true;
	}
	refusal = obj.getName() + " has no build queue";
	return false;
}

// Everything is made once, hidden; opening fills it for the object.
void build() {
	pos2di at(getScreenWidth() / 2 - windowWidth / 2, 90);
	@window = GuiWindow(recti(at, dim2di(windowWidth, windowHeight)), null, WM_Close, null);
	@infoText = GuiExtText(recti(pos2di(10, 28), dim2di(columnWidth, 50)), window);
	@storesText = GuiExtText(recti(pos2di(10, 82), dim2di(columnWidth, 96)), window);
	@structuresLabel = label(pos2di(10, 182), "#UI_PW_Structures");
	@structureList = GuiListBox(recti(pos2di(10, 200), dim2di(columnWidth, 96)), true, window);
	@removeStructureButton = button(recti(pos2di(10, 300), dim2di(90, 24)), "#UI_PW_Remove", "onRemoveStructure");
	@structureChoice = GuiComboBox(recti(pos2di(10, 330), dim2di(170, 24)), window);
	@buildStructureButton = button(recti(pos2di(186, 330), dim2di(84, 24)), "#UI_PW_Build", "onBuildStructure");
	@governorBox = GuiCheckBox(false, recti(pos2di(10, 364), dim2di(100, 24)), localize("#UI_PW_Governor"), window);
	bindGuiCallback(governorBox, "onGovernorBox");
	@governorChoice = GuiComboBox(recti(pos2di(114, 364), dim2di(156, 24)), window);
	bindGuiCallback(governorChoice, "onGovernorChoice");

	@queueLabel = label(pos2di(rightColumn, 28), "#UI_PW_Queue");
	@queueList = GuiListBox(recti(pos2di(rightColumn, 46), dim2di(columnWidth, 150)), true, window);
	@removeButton = button(recti(pos2di(rightColumn, 200), dim2di(84, 24)), "#UI_PW_Remove", "onRemove");
	@upButton = button(recti(pos2di(rightColumn + 88, 200), dim2di(84, 24)), "#UI_PW_Up", "onUp");
	@downButton = button(recti(pos2di(rightColumn + 176, 200), dim2di(84, 24)), "#UI_PW_Down", "onDown");
	@repeatBox = GuiCheckBox(false, recti(pos2di(rightColumn, 228), dim2di(120, 24)), localize("#UI_PW_Repeat"), window);
	bindGuiCallback(repeatBox, "onRepeat");
	@pauseBox = GuiCheckBox(false, recti(pos2di(rightColumn + 130, 228), dim2di(120, 24)), localize("#UI_PW_Pause"), window);
	bindGuiCallback(pauseBox, "onPause");
	@designsLabel = label(pos2di(rightColumn, 262), "#UI_PW_Ships");
	@countBox = GuiEditBox(recti(pos2di(rightColumn + 200, 258), dim2di(60, 22)), "1", true, window);
	countBox.setToolTip(localize("#UI_PW_CountTip"));
	@designPanel = GuiPanel(recti(pos2di(rightColumn, 284), dim2di(columnWidth, windowHeight - 294)), false,
		SBM_Auto, SBM_Invisible, window);
	window.setVisible(false);
}

GuiStaticText@ label(const pos2di &in at, const string &in key) {
	return GuiStaticText(recti(at, dim2di(columnWidth - 70, 18)), localize(key), false, false, false, window);
}

GuiButton@ button(const recti &in area, const string &in key, const string &in handler) {
	GuiButton@ made = GuiButton(getSkinnable("Button"), area, localize(key), window);
	bindGuiCallback(made, handler);
	return made;
}

// The planet's half of the window shows only for a planet of the played empire; the queue's for anything but a
// foreign planet.
void arrange() {
	bool queue = shown.getOwner() is getActiveEmpire();
	GuiElement@[] planetParts = {storesText, structuresLabel, structureList, removeStructureButton, structureChoice,
		buildStructureButton, governorBox, governorChoice};
	for (uint i = 0; i < planetParts.length(); ++i)
		planetParts[i].setVisible(ownPlanet);
	GuiElement@[] queueParts = {queueLabel, queueList, removeButton, upButton, downButton, repeatBox, pauseBox,
		designsLabel, countBox, designPanel};
	for (uint i = 0; i < queueParts.length(); ++i)
		queueParts[i].setVisible(queue);
}

void forgetShown() {
	shownPopulation = shownMaxPopulation = -1;
	shownStructures = infoStructures = infoMaxStructures = shownUnlocked = shownQueueSize = shownDesignCount = uint(-1);
	shownStores.resize(0);
	shownProgress.resize(0);
	shownHullChange = -1;
	queueDirty = true;
	structureList.clear();
	queueList.clear();
	fillGovernorLists();
}

void markAll() {
	markUiRect("planet_window", window);
	markUiRect("planet_window.remove_structure", removeStructureButton);
	markUiRect("planet_window.structure_choice", structureChoice);
	markUiRect("planet_window.build_structure", buildStructureButton);
	markUiRect("planet_window.governor", governorBox);
	markUiRect("planet_window.governor_type", governorChoice);
	markUiRect("planet_window.remove", removeButton);
	markUiRect("planet_window.up", upButton);
	markUiRect("planet_window.down", downButton);
	markUiRect("planet_window.repeat", repeatBox);
	markUiRect("planet_window.pause", pauseBox);
	markUiRect("planet_window.count", countBox);
	for (uint i = 0; i < designButtons.length(); ++i)
		markUiRect("planet_window.build:" + designNames[i], designButtons[i]);
}

void tick(float seconds) {
	sinceRefresh += seconds;
	if (sinceRefresh < refreshSeconds)
		return;
	sinceRefresh = 0;
	if (window !is null && window.isVisible())
		refresh();
	else if (shown !is null)
		noticeClosed();
	refreshDockedShips();
}

// A lost or taken object closes the window; otherwise each part is brought up to date.
void refresh() {
	if (shown is null)
		return;
	if (!shown.isValid() || (ownPlanet && shown.getOwner() !is getActiveEmpire())) {
		closeWindow();
		return;
	}
	refreshInfo();
	if (ownPlanet) {
		refreshStores();
		refreshStructures();
		refreshGovernor();
	}
	if (shown.getOwner() is getActiveEmpire()) {
		refreshQueue();
		refreshDesigns();
	}
}

void closeWindow() {
	if (window is null)
		return;
	window.setVisible(false);
	noticeClosed();
}

// The close button and Escape hide the window; the next refresh lets go of what it showed.
void noticeClosed() {
	clearEscapeEvent(window);
	@shown = null;
	print("Planet window: closed");
	markUiRect("planet_window", window);
}

void refreshInfo() {
	Planet@ planet = shown;
	const Empire@ owner = shown.getOwner();
	if (!ownPlanet) {
		if (shownPopulation == -2)
			return;
		shownPopulation = -2;
		string holder = owner is null ? localize("#UI_PW_NoOwner") : escape(owner.getName());
		if (planet is null)
			infoText.setText(localize("#UI_PW_BuildBay"));
		else
			infoText.setText(localize("#UI_PW_HeldBy") + " " + holder);
		return;
	}
	int population = int(planet.getPopulation());
	int maxPopulation = int(planet.getMaxPopulation());
	uint structures = planet.getStructureCount();
	uint maxStructures = uint(planet.getMaxStructureCount());
	if (population == shownPopulation && maxPopulation == shownMaxPopulation && structures == infoStructures &&
		maxStructures == infoMaxStructures)
		return;
	shownPopulation = population;
	shownMaxPopulation = maxPopulation;
	infoStructures = structures;
	infoMaxStructures = maxStructures;
	infoText.setText(localize("#UI_PW_Population") + " " + standardize(population) + " / " + standardize(maxPopulation)
		+ "\n" + localize("#UI_PW_Slots") + " " + structures + " / " + maxStructures);
}

// Each resource the planet keeps, with what it holds and what it has room for; the names are read once and the
// figures compared in place, so a refresh without a change allocates nothing.
string[] resourceNames;
int[] storeFigures;

void refreshStores() {
	if (resourceNames.length() != getResourceCount()) {
		resourceNames.resize(getResourceCount());
		for (uint r = 0; r < resourceNames.length(); ++r)
			resourceNames[r] = getResourceName(r);
	}
	uint count = resourceNames.length();
	storeFigures.resize(count * 2);
	bool changed = shownStores.length() != storeFigures.length();
	for (uint r = 0; r < count; ++r) {
		float value = 0, room = 0, required = 0, cargo = 0;
		if (shown.getStateVals(resourceNames[r], value, room, required, cargo)) {
			storeFigures[r * 2] = int(value);
			storeFigures[r * 2 + 1] = int(room);
		} else {
			storeFigures[r * 2] = storeFigures[r * 2 + 1] = -1;
		}
		changed = changed || storeFigures[r * 2] != shownStores[r * 2] || storeFigures[r * 2 + 1] != shownStores[r * 2 + 1];
	}
	if (!changed)
		return;
	shownStores = storeFigures;
	string text = localize("#UI_PW_Stores");
	for (uint r = 0; r < count; ++r) {
		if (storeFigures[r * 2] < 0)
			continue;
		const Resource@ resource = getResource(r);
		text += "\n" + resource.getLocaleName() + ": " + standardize(storeFigures[r * 2]);
		if (storeFigures[r * 2 + 1] > 0)
			text += " / " + standardize(storeFigures[r * 2 + 1]);
	}
	storesText.setText(text);
}

// The structures on the planet, and the empire's structures that may be built there; both are read again when the
// planet's structures or the empire's unlocked list change.
void refreshStructures() {
	Planet@ planet = shown;
	const Empire@ player = getActiveEmpire();
	uint count = planet.getStructureCount();
	uint unlocked = player.getSubSysDataCnt();
	if (count == shownStructures && unlocked == shownUnlocked && !queueDirty)
		return;
	shownStructures = count;
	shownUnlocked = unlocked;
	int kept = structureList.getSelected();
	structureList.clear();
	PlanetStructureList structures;
	structures.prepare(planet);
	for (uint i = 0; i < structures.getCount(); ++i) {
		const subSystem@ structure = structures.getStructure(i);
		structureList.addItem(structure is null ? "?" : structure.get_type().getName(), i);
	}
	structures.prepare(null);
	if (kept >= 0 && uint(kept) < structureList.getItemCount())
		structureList.setSelected(kept);

	string chosen;
	if (structureChoice.getSelected() >= 0)
		chosen = structureChoice.getItem(structureChoice.getSelected());
	structureChoice.clear();
	structureDefs.resize(0);
	for (uint i = 0; i < unlocked; ++i) {
		const empSysData@ data = player.getSubSysData(i);
		if (data is null || data.type is null || !data.type.hasTag("Structure") || !data.type.canBuildOn(shown))
			continue;
		structureDefs.resize(structureDefs.length() + 1);
		structureDefs[structureDefs.length() - 1] = data.type.getName();
		int index = structureChoice.addItem(data.type.getName());
		if (data.type.getName() == chosen)
			structureChoice.setSelected(index);
	}
	if (structureChoice.getSelected() < 0 && structureChoice.getItemCount() > 0)
		structureChoice.setSelected(0);
}

const subSystemDef@ chosenStructure() {
	int index = structureChoice.getSelected();
	if (index < 0 || uint(index) >= structureDefs.length())
		return null;
	const Empire@ player = getActiveEmpire();
	for (uint i = 0; i < player.getSubSysDataCnt(); ++i) {
		const empSysData@ data = player.getSubSysData(i);
		if (data !is null && data.type !is null && data.type.getName() == structureDefs[index])
			return data.type;
	}
	return null;
}

bool onBuildStructure(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	buildChosenStructure();
	return true;
}

bool onRemoveStructure(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	removeChosenStructure();
	return true;
}

// What the buttons and lists do, also reached by name (the interface tests drive the window through them).
void chooseStructure(const string &in name) {
	refresh();
	for (uint i = 0; i < structureDefs.length(); ++i)
		if (structureDefs[i] == name)
			structureChoice.setSelected(int(i));
}

void buildChosenStructure() {
	Planet@ planet = shown;
	const subSystemDef@ def = chosenStructure();
	if (planet is null || def is null)
		return;
	planet.buildStructure(def, readCount());
	print("Planet window: building " + def.getName());
	queueDirty = true;
	refresh();
}

void selectStructure(int index) {
	structureList.setSelected(index);
}

void removeChosenStructure() {
	Planet@ planet = shown;
	int index = structureList.getSelected();
	if (planet is null || index < 0)
		return;
	planet.removeStructure(uint(index));
	queueDirty = true;
	refresh();
}

// The empire's build lists, as the governor types a planet may follow.
void fillGovernorLists() {
	governorChoice.clear();
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	for (int i = 0; i < player.getBuildListCount(); ++i)
		governorChoice.addItem(localize("#PG_" + player.getBuildList(i)));
}

void refreshGovernor() {
	Planet@ planet = shown;
	bool governed = planet.usesGovernor();
	if (governorBox.isChecked() != governed)
		governorBox.setChecked(governed);
	if (!queueDirty && governorChoice.getSelected() >= 0)
		return;
	const Empire@ player = getActiveEmpire();
	string@ type = planet.getGovernorType();
	if (type is null)
		return;
	for (int i = 0; i < player.getBuildListCount(); ++i)
		if (player.getBuildList(i) == type && governorChoice.getSelected() != i)
			governorChoice.setSelected(i);
}

bool onGovernorBox(const GUIEvent@ e) {
	if (e.EventType != GEVT_Checkbox_Toggled)
		return false;
	setGovernor(governorBox.isChecked());
	return true;
}

bool onGovernorChoice(const GUIEvent@ e) {
	if (e.EventType != GEVT_ComboBox_Changed)
		return false;
	chooseGovernor(governorChoice.getSelected());
	return true;
}

void setGovernor(bool on) {
	Planet@ planet = shown;
	governorBox.setChecked(on);
	if (planet !is null)
		planet.setUseGovernor(on);
}

// The build list at that index of the empire's lists becomes the planet's governor type, and the governor goes on.
void chooseGovernor(int index) {
	Planet@ planet = shown;
	if (planet is null || index < 0 || index >= getActiveEmpire().getBuildListCount())
		return;
	governorChoice.setSelected(index);
	planet.setGovernorType(getActiveEmpire().getBuildList(index));
	setGovernor(true);
}

// The queue's names are read again when its length changes or after a change made here; the progress of each item
// every refresh, its text rewritten only when the whole percent changed.
void refreshQueue() {
	uint size = shown.getConstructionQueueSize();
	if (repeatBox.isChecked() != shown.getRepeatQueue())
		repeatBox.setChecked(shown.getRepeatQueue());
	if (pauseBox.isChecked() != shown.getPauseQueue())
		pauseBox.setChecked(shown.getPauseQueue());
	bool names = queueDirty || size != shownQueueSize;
	queueDirty = false;
	if (names) {
		int kept = queueList.getSelected();
		shownQueueSize = size;
		queueList.clear();
		shownProgress.resize(size);
		for (uint i = 0; i < size; ++i) {
			shownProgress[i] = -1;
			queueList.addItem(shown.getConstructionName(i), i);
		}
		if (kept >= 0 && uint(kept) < size)
			queueList.setSelected(kept);
	}
	for (uint i = 0; i < size; ++i) {
		int percent = int(shown.getConstructionProgress(i) * 100);
		if (percent == shownProgress[i])
			continue;
		shownProgress[i] = percent;
		queueList.setItem(i, shown.getConstructionName(i) + "  " + percent + "%");
	}
}

bool onRemove(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	removeQueued();
	return true;
}

void selectQueued(int index) {
	queueList.setSelected(index);
}

void removeQueued() {
	int index = queueList.getSelected();
	if (shown is null || index < 0)
		return;
	shown.removeConstruction(uint(index));
	queueDirty = true;
	refresh();
}

bool onUp(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	moveSelected(-1);
	return true;
}

bool onDown(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	moveSelected(1);
	return true;
}

void moveSelected(int by) {
	int index = queueList.getSelected();
	int to = index + by;
	if (shown is null || index < 0 || to < 0 || uint(to) >= shown.getConstructionQueueSize())
		return;
	shown.moveConstruction(uint(index), uint(to));
	queueDirty = true;
	refresh();
	queueList.setSelected(to);
}

bool onRepeat(const GUIEvent@ e) {
	if (e.EventType != GEVT_Checkbox_Toggled)
		return false;
	setRepeat(repeatBox.isChecked());
	return true;
}

bool onPause(const GUIEvent@ e) {
	if (e.EventType != GEVT_Checkbox_Toggled)
		return false;
	setPause(pauseBox.isChecked());
	return true;
}

void setRepeat(bool on) {
	repeatBox.setChecked(on);
	if (shown !is null)
		shown.setRepeatQueue(on);
}

void setPause(bool on) {
	pauseBox.setChecked(on);
	if (shown !is null)
		shown.setPauseQueue(on);
}

void setCount(uint count) {
	countBox.setText("" + count);
}

// The lines of the queue as the window shows them.
uint queueLineCount() {
	return queueList is null ? 0 : queueList.getItemCount();
}

string@ queueLine(uint index) {
	return index < queueLineCount() ? queueList.getItem(index) : "";
}

// Whether the window is open on that object.
bool planetWindowShows(Object@ obj) {
	return window !is null && window.isVisible() && shown !is null && obj !is null && shown.uid == obj.uid;
}

// The count in the box, 1 to maxCount (anything else counts as 1).
uint readCount() {
	int count = s_to_i(countBox.getText());
	if (count < 1)
		return 1;
	return uint(min(count, int(maxCount)));
}

// One button per design of the empire that is not obsolete, two in a row, made again when the designs change.
class DesignButton : GuiCallback {
	string name;
	DesignButton(const string &in designName) { name = designName; }
	bool OnEvent(const GUIEvent& e) {
		if (e.EventType != GEVT_Clicked)
			return false;
		queueShips(name, readCount());
		return true;
	}
}

void queueShips(const string &in name, uint count) {
	const HullLayout@ layout = findDesign(name);
	if (shown is null || layout is null)
		return;
	shown.makeShip(layout, count);
	print("Planet window: queued " + count + " " + name);
	queueDirty = true;
	refresh();
}

void refreshDesigns() {
	const Empire@ player = getActiveEmpire();
	uint count = player.getShipLayoutCnt();
	if (count == shownDesignCount && player.lastHullChange == shownHullChange)
		return;
	shownDesignCount = count;
	shownHullChange = player.lastHullChange;
	for (uint i = 0; i < designButtons.length(); ++i) {
		clearGuiCallback(designButtons[i]);
		designButtons[i].remove();
	}
	designButtons.resize(0);
	designNames.resize(0);
	for (uint i = 0; i < count; ++i) {
		const HullLayout@ layout = player.getShipLayout(i);
		if (layout is null || layout.get_obsolete())
			continue;
		string name = layout.getName();
		uint slot = designNames.length();
		pos2di at(int(slot % 2) * (designButtonWidth + 4), int(slot / 2) * (designButtonHeight + 4));
		GuiButton@ made = GuiButton(getSkinnable("Button"), recti(at, dim2di(designButtonWidth, designButtonHeight)),
			name, designPanel);
		made.setToolTip(localize("#UI_PW_BuildTip"));
		bindGuiCallback(made, DesignButton(name));
		designButtons.resize(slot + 1);
		@designButtons[slot] = made;
		designNames.resize(slot + 1);
		designNames[slot] = name;
	}
	designPanel.fitChildren();
	markAll();
}

// The multi-build choices of the right-click menu ask how many first (the module "build_count"); the docked ships
// have their own window (the module "docked_ships").
void multiBuildAt(Object@ at, const HullLayout@ layout) {
	if (at !is null && layout !is null)
		askCount(countAt, at, layout.getName());
}

void multiBuildInSystem(System@ system, const HullLayout@ layout) {
	if (system !is null && layout !is null)
		askCount(countInSystem, system, layout.getName());
}

void multiBuildStructure(Planet@ planet, const subSystemDef@ def) {
	if (planet !is null && def !is null)
		askCount(countStructure, planet, def.getName());
}

void openDockedWindow(Object@ obj) {
	showDockedShips(obj);
}

void deinit() {
	@shown = null;
	designButtons.resize(0);
	closeBuildCount();
	closeDockedShips();
	if (window !is null) {
		clearEscapeEvent(window);
		window.remove();
	}
	@window = null;
}
