// The ship designer: a hull and its size, the parts the played empire may build with their levels, a grid on which
// parts are placed and scaled, the figures the design library computes for the design as it stands (through the
// temporary hull, which belongs to no empire), its rule errors, and the empire's designs to open, revise (save
// under the same name) or mark obsolete. Built when first opened; closed by its button or by Escape.

const int windowWidth = 980;
const int windowHeight = 560;
const int gridColumns = 9;
const int gridRows = 5;
// A cell is wide enough for a part's name in the small font, which wraps a name of two words onto a second line
// under the icon.
const int cellWidth = 66;
const int cellHeight = 60;
const int cellIconSize = 24;
const float cellStep = 0.5f; // design units between neighbouring cells
const float partScaleStep = 0.05f;
const float defaultPartScale = 0.25f;
const float[] hullSizes = {0.5f, 1.f, 2.f, 3.f, 4.f, 6.f, 8.f, 12.f};

GuiDraggable@ frame;
GuiButton@ closeButton;
GuiButton@[] hullButtons;
GuiImage@[] hullIcons;
array<const subSystemDef@> hullDefs;
GuiButton@[] partButtons;
GuiImage@[] partIcons;
array<const subSystemDef@> partDefs;
GuiButton@[] cells;
GuiImage@[] cellIcons;
GuiStaticText@[] cellLabels;
GuiStaticText@ sizeText;
GuiStaticText@ scaleText;
GuiStaticText@ figuresText;
GuiStaticText@ errorText;
GuiStaticText@ noticeText;
GuiStaticText@ handText;
GuiEditBox@ nameBox;
GuiListBox@ designList;
GuiButton@ saveButton;

// The design being drawn: its hull, the hull's size step, and one entry per placed part.
const subSystemDef@ hull;
uint sizeStep = 2;
array<const subSystemDef@> entryDefs;
float[] entryScales;
int[] entryCells;
int selectedEntry = -1;
const subSystemDef@ partInHand;
HullStats@ shownStats;
const Texture@ noImage = null; // the figures of the last valid state, null while the design breaks a rule
string shownError;
uint listedDesigns = 0;

void openDesigner() {
	if (frame is null)
		build();
	frame.setVisible(true);
	frame.bringToFront();
	refreshParts();
	refreshDesigns();
	evaluate();
	bindEscapeEvent("designer", "closeDesigner");
	markAll();
}

void closeDesigner() {
	if (frame is null || !frame.isVisible())
		return;
	frame.setVisible(false);
	clearEscapeEvent("designer");
	markUiRect("designer", frame);
}

bool isDesignerOpen() {
	return frame !is null && frame.isVisible();
}

// Elements the module keeps no other handle on: a window's parts live as long as a handle holds them.
GuiElement@[] held;

void hold(GuiElement@ element) {
	held.resize(held.length() + 1);
	@held[held.length() - 1] = element;
}

void build() {
	pos2di at((getScreenWidth() - windowWidth) / 2, max(40, (getScreenHeight() - windowHeight) / 2));
	@frame = GuiDraggable(getSkinnable("TitledDialog"), recti(at, dim2di(windowWidth, windowHeight)), true, null);
	hold(GuiStaticText(recti(pos2di(12, 4), dim2di(300, 18)), localize("#UI_DS_Title"), false, false, false, frame));
	// The window's own colour in a strip under the title.
	GuiBar@ accent = GuiBar(recti(pos2di(10, 25), dim2di(windowWidth - 20, 3)), frame);
	hold(accent);
	accent.set(Color(0xFFE0823C), Color(0xFFE0823C), true, 1);
	@closeButton = GuiButton(recti(pos2di(windowWidth - 30, 4), dim2di(20, 18)), "X", frame);
	closeButton.setToolTip(localize("#UI_DS_Close"));
	bindGuiCallback(closeButton, "onClose");

	hold(GuiStaticText(recti(pos2di(12, 32), dim2di(150, 18)), localize("#UI_DS_Hulls"), false, false, false, frame));
	hold(GuiStaticText(recti(pos2di(12, 150), dim2di(150, 18)), localize("#UI_DS_Parts"), false, false, false, frame));

	int gridLeft = 180, gridTop = 56;
	hold(GuiStaticText(recti(pos2di(gridLeft, 32), dim2di(120, 18)), localize("#UI_DS_Size"), false, false, false, frame));
	GuiButton@ smaller = GuiButton(recti(pos2di(gridLeft + 120, 30), dim2di(22, 20)), "-", frame);
	bindGuiCallback(smaller, "onSmaller");
	@sizeText = GuiStaticText(recti(pos2di(gridLeft + 146, 32), dim2di(40, 18)), "", false, false, false, frame);
	GuiButton@ larger = GuiButton(recti(pos2di(gridLeft + 186, 30), dim2di(22, 20)), "+", frame);
	bindGuiCallback(larger, "onLarger");
	hullButtons.resize(0);
	cells.resize(gridColumns * gridRows);
	cellIcons.resize(cells.length());
	cellLabels.resize(cells.length());
	for (int row = 0; row < gridRows; ++row)
		for (int column = 0; column < gridColumns; ++column)
			buildCell(row * gridColumns + column, pos2di(gridLeft + column * cellWidth, gridTop + row * cellHeight));

	int controlsTop = gridTop + gridRows * cellHeight + 6;
	hold(GuiStaticText(recti(pos2di(gridLeft, controlsTop + 2), dim2di(110, 18)), localize("#UI_DS_PartScale"), false, false, false, frame));
	GuiButton@ scaleDown = GuiButton(recti(pos2di(gridLeft + 110, controlsTop), dim2di(22, 20)), "-", frame);
	bindGuiCallback(scaleDown, "onScaleDown");
	@scaleText = GuiStaticText(recti(pos2di(gridLeft + 136, controlsTop + 2), dim2di(44, 18)), "", false, false, false, frame);
	GuiButton@ scaleUp = GuiButton(recti(pos2di(gridLeft + 180, controlsTop), dim2di(22, 20)), "+", frame);
	bindGuiCallback(scaleUp, "onScaleUp");
	GuiButton@ removeButton = GuiButton(recti(pos2di(gridLeft + 214, controlsTop), dim2di(90, 20)), localize("#UI_DS_Remove"), frame);
	bindGuiCallback(removeButton, "onRemove");
	GuiButton@ clearButton = GuiButton(recti(pos2di(gridLeft + 310, controlsTop), dim2di(90, 20)), localize("#UI_DS_Clear"), frame);
	bindGuiCallback(clearButton, "onClear");

	@handText = GuiStaticText(recti(pos2di(gridLeft, controlsTop + 28), dim2di(400, 18)), "", false, false, false, frame);
	@errorText = GuiStaticText(recti(pos2di(gridLeft, controlsTop + 50), dim2di(400, 36)), "", false, true, false, frame);
	errorText.setColor(Color(0xFFFF6A5A));
	@noticeText = GuiStaticText(recti(pos2di(gridLeft, controlsTop + 88), dim2di(400, 18)), "", false, false, false, frame);

	int saveTop = windowHeight - 40;
	hold(GuiStaticText(recti(pos2di(gridLeft, saveTop + 2), dim2di(60, 18)), localize("#UI_DS_Name"), false, false, false, frame));
	@nameBox = GuiEditBox(recti(pos2di(gridLeft + 60, saveTop), dim2di(230, 22)), "", true, frame);
	@saveButton = GuiButton(recti(pos2di(gridLeft + 300, saveTop), dim2di(100, 22)), localize("#UI_DS_Save"), frame);
	bindGuiCallback(saveButton, "onSave");

	int sideLeft = gridLeft + gridColumns * cellWidth + 12;
	int sideWidth = windowWidth - sideLeft - 12;
	hold(GuiStaticText(recti(pos2di(sideLeft, 32), dim2di(sideWidth, 18)), localize("#UI_DS_Figures"), false, false, false, frame));
	@figuresText = GuiStaticText(recti(pos2di(sideLeft, 52), dim2di(sideWidth, 170)), "", true, true, false, frame);
	hold(GuiStaticText(recti(pos2di(sideLeft, 232), dim2di(sideWidth, 18)), localize("#UI_DS_Designs"), false, false, false, frame));
	@designList = GuiListBox(recti(pos2di(sideLeft, 252), dim2di(sideWidth, windowHeight - 252 - 70)), true, frame);
	GuiButton@ openButton = GuiButton(recti(pos2di(sideLeft, windowHeight - 64), dim2di(sideWidth / 2 - 4, 22)), localize("#UI_DS_Open"), frame);
	bindGuiCallback(openButton, "onOpen");
	GuiButton@ obsoleteButton = GuiButton(recti(pos2di(sideLeft + sideWidth / 2 + 4, windowHeight - 64), dim2di(sideWidth / 2 - 4, 22)),
		localize("#UI_DS_Obsolete"), frame);
	bindGuiCallback(obsoleteButton, "onObsolete");
	named("designer.close", closeButton);
	named("designer.save", saveButton);
	named("designer.open", openButton);
	named("designer.obsolete", obsoleteButton);
	named("designer.remove", removeButton);
	named("designer.clear", clearButton);
	named("designer.scale_up", scaleUp);
	named("designer.scale_down", scaleDown);
	named("designer.size_up", larger);
	named("designer.size_down", smaller);
	named("designer.designs", designList);
	named("designer.name", nameBox);
	buildDefaultOrders();
}

// A cell of the grid: a button with the placed part's icon and its name under it. Icon and name let the mouse
// through to the button, so a click anywhere in the cell is the cell's.
void buildCell(int index, const pos2di &in at) {
	GuiButton@ cell = GuiButton(recti(at, dim2di(cellWidth - 2, cellHeight - 2)), "", frame);
	cell.setID(index);
	bindGuiCallback(cell, "onCell");
	@cells[index] = cell;
	GuiImage@ icon = GuiImage(pos2di((cellWidth - 2 - cellIconSize) / 2, 3), noImage, cell);
	icon.setSize(dim2di(cellIconSize, cellIconSize));
	icon.setScaleImage(true);
	icon.setClickThrough(true);
	icon.setVisible(false);
	@cellIcons[index] = icon;
	int labelTop = cellIconSize + 4;
	GuiStaticText@ label = GuiStaticText(recti(pos2di(1, labelTop), dim2di(cellWidth - 4, cellHeight - 3 - labelTop)),
		"", true, false, false, cell);
	label.setTextAlignment(EA_Center, EA_Top);
	label.setFont("small");
	@cellLabels[index] = label;
}

string[] markNames;
GuiElement@[] markElements;

void named(const string &in name, GuiElement@ element) {
	markNames.resize(markNames.length() + 1);
	markNames[markNames.length() - 1] = name;
	markElements.resize(markElements.length() + 1);
	@markElements[markElements.length() - 1] = element;
}

// Every named element's rectangle, for tests that click by name; cells are "designer.cell:<column>,<row>".
void markAll() {
	markUiRect("designer", frame);
	for (uint i = 0; i < markNames.length(); ++i)
		markUiRect(markNames[i], markElements[i]);
	for (uint i = 0; i < hullButtons.length(); ++i)
		markUiRect("designer.hull:" + refName(hullDefs[i]), hullButtons[i]);
	for (uint i = 0; i < partButtons.length(); ++i)
		markUiRect("designer.part:" + refName(partDefs[i]), partButtons[i]);
	for (uint i = 0; i < cells.length(); ++i)
		markUiRect("designer.cell:" + (int(i) % gridColumns) + "," + (int(i) / gridColumns), cells[i]);
}

// The reference name of a definition: what the marks and the content files call it.
string refName(const subSystemDef@ def) {
	return getSubSystemReferenceName(def.ID);
}

bool isShipPart(const subSystemDef@ def) {
	return !def.hasTag("Structure");
}

float levelOf(const Empire@ emp, const subSystemDef@ def) {
	for (uint i = 0; i < emp.getSubSysDataCnt(); ++i) {
		const empSysData@ data = emp.getSubSysData(i);
		if (data !is null && data.type is def)
			return data.level;
	}
	return 0;
}

// The hulls and parts the played empire may build now; the buttons are made again only when that changes.
void refreshParts() {
	Empire@ emp = getActiveEmpire();
	if (emp is null)
		return;
	array<const subSystemDef@> hulls, parts;
	for (uint i = 0; i < getSubSystemCount(); ++i) {
		const subSystemDef@ def = getSubSystemDef(i);
		if (def is null || !isShipPart(def) || !emp.subSysUnlocked(def))
			continue;
		array<const subSystemDef@>@ into = def.hasTag("Hull") ? @hulls : @parts;
		into.resize(into.length() + 1);
		@into[into.length() - 1] = def;
	}
	bool changed = remakeButtons(hulls, hullDefs, hullButtons, hullIcons, 52, "onHull", emp);
	changed = remakeButtons(parts, partDefs, partButtons, partIcons, 170, "onPart", emp) || changed;
	if (!changed)
		return;
	if (hull is null && hullDefs.length() > 0)
		@hull = hullDefs[0];
	evaluate();
	markAll();
}

// One row per definition: its icon, and a button with its name and level.
bool remakeButtons(array<const subSystemDef@>& wanted, array<const subSystemDef@>& shown, GuiButton@[]& buttons,
		GuiImage@[]& icons, int top, const string &in callback, const Empire@ emp) {
	bool same = wanted.length() == shown.length();
	for (uint i = 0; same && i < wanted.length(); ++i)
		same = wanted[i] is shown[i];
	if (same)
		return false;
	for (uint i = 0; i < buttons.length(); ++i) {
		buttons[i].remove();
		icons[i].remove();
	}
	buttons.resize(wanted.length());
	icons.resize(wanted.length());
	shown.resize(wanted.length());
	for (uint i = 0; i < wanted.length(); ++i) {
		@shown[i] = wanted[i];
		string label = wanted[i].getName() + "  " + localize("#UI_DS_Level") + " " + int(levelOf(emp, wanted[i]));
		GuiImage@ icon = GuiImage(pos2di(12, top + int(i) * 24 + 1), "part_" + refName(wanted[i]), frame);
		icon.setSize(dim2di(20, 20));
		icon.setScaleImage(true);
		@icons[i] = icon;
		GuiButton@ button = GuiButton(recti(pos2di(36, top + int(i) * 24), dim2di(136, 22)), label, frame);
		button.setToolTip(wanted[i].getDescription());
		button.setToggleButton(true);
		button.setID(int(i));
		bindGuiCallback(button, callback);
		@buttons[i] = button;
	}
	return true;
}

// Which hull and which part are chosen, the size and the selected part's scale.
void showChoices() {
	for (uint i = 0; i < hullButtons.length(); ++i)
		hullButtons[i].setPressed(hullDefs[i] is hull);
	for (uint i = 0; i < partButtons.length(); ++i)
		partButtons[i].setPressed(partDefs[i] is partInHand);
	sizeText.setText(standardize(hullSizes[sizeStep]));
	scaleText.setText(selectedEntry < 0 ? "-" : standardize(entryScales[selectedEntry]));
	if (partInHand is null)
		handText.setText(localize("#UI_DS_HandEmpty"));
	else
		handText.setText(localize("#UI_DS_InHand") + " " + partInHand.getName() + " - " + localize("#UI_DS_PlaceHint"));
	for (uint c = 0; c < cells.length(); ++c) {
		int entry = entryAt(int(c));
		cellIcons[c].setVisible(entry >= 0);
		if (entry >= 0)
			cellIcons[c].setImage("part_" + refName(entryDefs[entry]));
		cellLabels[c].setText(entry < 0 ? "" : entryDefs[entry].getName());
		cells[c].setPressed(entry >= 0 && entry == selectedEntry);
		if (entry < 0)
			cells[c].setToolTip(null);
		else
			cells[c].setToolTip(entryDefs[entry].getName() + " x" + standardize(entryScales[entry]));
	}
}

int entryAt(int cell) {
	for (uint i = 0; i < entryCells.length(); ++i)
		if (entryCells[i] == cell)
			return int(i);
	return -1;
}

pos2df cellPosition(int cell) {
	int column = cell % gridColumns, row = cell / gridColumns;
	return pos2df((column - gridColumns / 2) * cellStep, (row - gridRows / 2) * cellStep);
}

int cellAt(const pos2df &in pos) {
	int column = int(round(pos.x / cellStep)) + gridColumns / 2;
	int row = int(round(pos.y / cellStep)) + gridRows / 2;
	return clamp(row, 0, gridRows - 1) * gridColumns + clamp(column, 0, gridColumns - 1);
}

// The design as it stands, built by the design library with every rule checked: its figures, or the rule it
// breaks. The temporary hull goes again at once; its statistics are a snapshot of their own.
void evaluate() {
	freeTempHull();
	if (hull !is null)
		addSubSysToTempHull(hull, 1.f, pos2df(0, 0));
	for (uint i = 0; i < entryDefs.length(); ++i)
		addSubSysToTempHull(entryDefs[i], entryScales[i], cellPosition(entryCells[i]));
	const HullLayout@ layout = finalizeTempHull(hullSizes[sizeStep]);
	@shownStats = layout is null ? null : layout.getStats();
	string@ problem = getTempHullError();
	shownError = layout !is null || problem is null ? "" : problem;
	if (layout is null && problem !is null && shownError == localize("#LEE_Space")) {
		float used = 0, total = 0;
		getTempHullSpace(used, total);
		shownError += " (" + standardize(used) + " / " + standardize(total) + ")";
	}
	noteDerivedOrders(layout);
	freeTempHull();
	errorText.setText(shownError);
	figuresText.setText(figures(shownStats));
	saveButton.setEnabled(shownStats !is null);
	showChoices();
}

// The design library's figures: costs by resource, mass, speed (thrust over mass), armour, hit points, damage per
// second, cargo room and space.
string figures(HullStats@ stats) {
	if (stats is null)
		return localize("#UI_DS_NoFigures");
	string costs;
	for (uint i = 0; i < stats.getCostCnt(); ++i) {
		if (stats.getCost(i) <= 0)
			continue;
		if (costs.length() > 0)
			costs += ", ";
		string@ name = stats.getCostName(i);
		if (name !is null)
			costs += getResourceLabel(name) + " " + standardize(stats.getCost(i));
	}
	float mass = stats.getHint("Mass");
	float speed = mass > 0 ? stats.getHint("Thrust") / mass : 0;
	return localize("#UI_DS_Cost") + ": " + costs
		+ "\n" + localize("#UI_DS_Mass") + ": " + standardize(mass)
		+ "\n" + localize("#UI_DS_Speed") + ": " + standardize(speed)
		+ "\n" + localize("#UI_DS_Armour") + ": " + standardize(stats.getHint("Armour"))
		+ "\n" + localize("#UI_DS_HP") + ": " + standardize(stats.getHint("HP"))
		+ "\n" + localize("#UI_DS_Damage") + ": " + standardize(stats.getHint("Offense"))
		+ "\n" + localize("#UI_DS_Cargo") + ": " + standardize(stats.getHint("Hold"))
		+ "\n" + localize("#UI_DS_Space") + ": " + standardize(stats.spaceTaken) + " / " + standardize(stats.spaceTotal);
}

string getResourceLabel(const string &in name) {
	string key = "#RES_";
	key += name;
	if (checkLocalize(key))
		return localize(key);
	return name;
}

// The played empire's current designs (not the revisions they replaced), obsolete ones marked.
void refreshDesigns() {
	Empire@ emp = getActiveEmpire();
	if (emp is null || designList is null)
		return;
	int chosen = designList.getSelected();
	designList.clear();
	listedDesigns = emp.getShipLayoutCnt();
	for (uint i = 0; i < listedDesigns; ++i) {
		const HullLayout@ layout = emp.getShipLayout(i);
		if (layout is null || layout.get_supercededBy() !is null)
			continue;
		string label = layout.getName();
		if (layout.get_obsolete())
			label += " " + localize("#UI_DS_ObsoleteMark");
		designList.addItem(label, i);
	}
	if (chosen >= 0 && uint(chosen) < designList.getItemCount())
		designList.setSelected(chosen);
}

const HullLayout@ chosenDesign() {
	Empire@ emp = getActiveEmpire();
	int chosen = designList.getSelected();
	if (emp is null || chosen < 0)
		return null;
	uint index = designList.getItemID(uint(chosen));
	return index < emp.getShipLayoutCnt() ? emp.getShipLayout(index) : null;
}

// Puts an existing design on the grid to be revised: saving it under the same name makes its next revision.
void openDesign(const HullLayout@ layout) {
	clearDesign();
	float size = layout.get_scale() * layout.get_scale();
	sizeStep = 0;
	for (uint s = 1; s < hullSizes.length(); ++s)
		if (abs(hullSizes[s] - size) < abs(hullSizes[sizeStep] - size))
			sizeStep = s;
	for (uint i = 0; i < layout.getSubSysCnt(); ++i) {
		const subSystem@ part = layout.getSubSys(i);
		const subSystemDef@ def = part.get_type();
		if (def.hasTag("Hull")) {
			@hull = def;
			continue;
		}
		int cell = cellAt(layout.getSubSysPos(i));
		while (entryAt(cell) >= 0 && cell + 1 < int(cells.length()))
			++cell;
		entryDefs.resize(entryDefs.length() + 1);
		@entryDefs[entryDefs.length() - 1] = def;
		entryScales.resize(entryScales.length() + 1);
		entryScales[entryScales.length() - 1] = part.scale;
		entryCells.resize(entryCells.length() + 1);
		entryCells[entryCells.length() - 1] = cell;
	}
	nameBox.setText(layout.getName());
	noticeText.setText(localize("#UI_DS_Opened") + " " + layout.getName());
	openDefaultOrders(layout);
	evaluate();
}

void clearDesign() {
	entryDefs.resize(0);
	entryScales.resize(0);
	entryCells.resize(0);
	selectedEntry = -1;
	clearDefaultOrders();
}

// Saves the design under the name in the box: a new design, or the next revision of the design of that name.
bool saveDesign() {
	string name = nameBox.getText();
	if (name.length() == 0) {
		noticeText.setText(localize("#UI_DS_NoName"));
		return false;
	}
	evaluate();
	if (shownStats is null) {
		noticeText.setText(localize("#UI_DS_NotSaved"));
		return false;
	}
	clearActiveHull();
	setActiveHullScale(hullSizes[sizeStep]);
	addSysToActiveHull(hull, 1.f, pos2df(0, 0));
	for (uint i = 0; i < entryDefs.length(); ++i)
		addSysToActiveHull(entryDefs[i], entryScales[i], cellPosition(entryCells[i]));
	addDefaultOrdersToActiveHull();
	bool saved = finalizeActiveHull(name);
	noticeText.setText(localize(saved ? "#UI_DS_Saved" : "#UI_DS_NotSaved") + " " + name);
	refreshDesigns();
	return saved;
}

bool onClose(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	closeDesigner();
	return true;
}

bool onHull(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	int index = e.Caller.getID();
	if (index >= 0 && uint(index) < hullDefs.length())
		pickHull(refName(hullDefs[index]));
	return true;
}

// A part chosen stays in hand, placed by each click on a free cell, until another is chosen: a second click on its
// button keeps it (the button toggles itself on a click, so its look is set again from the hand). Its pressed look
// alone is easy to miss, so the line under the grid names the part in hand.
bool onPart(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	int index = e.Caller.getID();
	if (index >= 0 && uint(index) < partDefs.length())
		clickPart(refName(partDefs[index]));
	return true;
}

// What a click on the button of the part of that reference name does.
bool clickPart(const string &in name) {
	return pickPart(name);
}

bool onCell(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	int cell = e.Caller.getID();
	clickCell(cell % gridColumns, cell / gridColumns);
	return true;
}

// The hull of that reference name, when the empire may build it.
bool pickHull(const string &in name) {
	for (uint i = 0; i < hullDefs.length(); ++i)
		if (refName(hullDefs[i]) == name) {
			@hull = hullDefs[i];
			evaluate();
			return true;
		}
	return false;
}

// The part of that reference name in hand (none for an empty name or a part the empire may not build).
bool pickPart(const string &in name) {
	@partInHand = null;
	for (uint i = 0; i < partDefs.length(); ++i)
		if (refName(partDefs[i]) == name)
			@partInHand = partDefs[i];
	if (partInHand !is null && noticeText.getText() == localize("#UI_DS_PickFirst"))
		noticeText.setText("");
	showChoices();
	return partInHand !is null;
}

// A free cell takes the part in hand; a taken cell's part is selected (for its scale or removal), never replaced
// unseen. A free cell with nothing in hand says what to do first.
void clickCell(int column, int row) {
	if (column < 0 || column >= gridColumns || row < 0 || row >= gridRows)
		return;
	int cell = row * gridColumns + column;
	int entry = entryAt(cell);
	if (entry < 0 && partInHand is null) {
		noticeText.setText(localize("#UI_DS_PickFirst"));
		return;
	}
	if (entry < 0) {
		entry = int(entryDefs.length());
		entryDefs.resize(entryDefs.length() + 1);
		@entryDefs[entryDefs.length() - 1] = partInHand;
		entryScales.resize(entryScales.length() + 1);
		entryScales[entryScales.length() - 1] = defaultPartScale;
		entryCells.resize(entryCells.length() + 1);
		entryCells[entryCells.length() - 1] = cell;
	}
	selectedEntry = entry;
	evaluate();
}

bool onScaleDown(const GUIEvent@ e) {
	return e.EventType == GEVT_Clicked && rescale(-partScaleStep);
}

bool onScaleUp(const GUIEvent@ e) {
	return e.EventType == GEVT_Clicked && rescale(partScaleStep);
}

// Scales the selected part by a step (up for a positive one).
bool rescale(float step) {
	if (selectedEntry >= 0) {
		entryScales[selectedEntry] = clamp(entryScales[selectedEntry] + step, partScaleStep, 4.f);
		evaluate();
	}
	return true;
}

bool onSmaller(const GUIEvent@ e) {
	return e.EventType == GEVT_Clicked && resize(-1);
}

bool onLarger(const GUIEvent@ e) {
	return e.EventType == GEVT_Clicked && resize(1);
}

// The hull's size one step smaller (negative) or larger.
bool resize(int steps) {
	sizeStep = uint(clamp(int(sizeStep) + steps, 0, int(hullSizes.length()) - 1));
	evaluate();
	return true;
}

bool onRemove(const GUIEvent@ e) {
	return e.EventType == GEVT_Clicked && removeSelected();
}

bool removeSelected() {
	if (selectedEntry >= 0) {
		entryDefs.erase(uint(selectedEntry));
		entryScales.erase(uint(selectedEntry));
		entryCells.erase(uint(selectedEntry));
		selectedEntry = -1;
	}
	evaluate();
	return true;
}

bool onClear(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	clearDesign();
	noticeText.setText("");
	evaluate();
	return true;
}

bool onSave(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	saveDesign();
	return true;
}

bool onOpen(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	const HullLayout@ layout = chosenDesign();
	if (layout !is null)
		openDesign(layout);
	return true;
}

bool onObsolete(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	const HullLayout@ layout = chosenDesign();
	if (layout !is null)
		toggleDesignObsolete(layout.getName());
	return true;
}

// Selects the played empire's current design of that name in the list; false when there is none.
bool chooseDesign(const string &in name) {
	for (uint i = 0; i < designList.getItemCount(); ++i) {
		const HullLayout@ layout = getActiveEmpire().getShipLayout(designList.getItemID(i));
		if (layout !is null && layout.getName() == name) {
			designList.setSelected(int(i));
			return true;
		}
	}
	return false;
}

bool openDesignNamed(const string &in name) {
	if (!chooseDesign(name))
		return false;
	openDesign(chosenDesign());
	return true;
}

bool toggleDesignObsolete(const string &in name) {
	Empire@ emp = getActiveEmpire();
	if (emp is null || !chooseDesign(name))
		return false;
	emp.toggleObsolete(name);
	refreshDesigns();
	return true;
}

void setDesignName(const string &in name) {
	nameBox.setText(name);
}

// What the window shows: the figures' text, the rule error (empty for a valid design) and the figures themselves.
string shownFigures() {
	return figuresText.getText();
}

string shownNotice() {
	return noticeText.getText();
}

string shownHand() {
	return handText.getText();
}

// The reference name of the part on the cell, empty for a free cell.
string placedAt(int column, int row) {
	int entry = entryAt(row * gridColumns + column);
	return entry < 0 ? "" : refName(entryDefs[entry]);
}

GuiStaticText@ cellLabel(int column, int row) {
	return cellLabels[row * gridColumns + column];
}

string shownRuleError() {
	return shownError;
}

HullStats@ shownFiguresStats() {
	return shownStats;
}

// While open, other windows and scripts may add designs: the list is looked at now and then. New parts come with
// finished research: the empire opens them just after it tells of the step, so the list is looked at for a while.
float sinceRefresh = 0;
double partsCheckedUntil = 0;
void tick(float seconds) {
	if (frame is null || !frame.isVisible())
		return;
	sinceRefresh += seconds;
	if (sinceRefresh < 1.f)
		return;
	sinceRefresh = 0;
	Empire@ emp = getActiveEmpire();
	if (emp !is null && emp.getShipLayoutCnt() != listedDesigns)
		refreshDesigns();
	if (getGameTime() < partsCheckedUntil)
		refreshParts();
}

void onTechDone(const WebItem@ item, int level) {
	partsCheckedUntil = getGameTime() + 3;
}

void deinit() {
	held.resize(0);
	freeTempHull();
	@shownStats = null;
	markNames.resize(0);
	markElements.resize(0);
	hullButtons.resize(0);
	partButtons.resize(0);
	hullIcons.resize(0);
	partIcons.resize(0);
	cells.resize(0);
	cellIcons.resize(0);
	cellLabels.resize(0);
	@hull = null;
	@partInHand = null;
	entryDefs.resize(0);
	hullDefs.resize(0);
	partDefs.resize(0);
	@closeButton = null;
	@sizeText = null;
	@scaleText = null;
	@figuresText = null;
	@errorText = null;
	@noticeText = null;
	@handText = null;
	@nameBox = null;
	@designList = null;
	@saveButton = null;
	deinitDefaultOrders();
	if (frame !is null)
		frame.remove();
	@frame = null;
}

// The design's default orders: what every new ship of the design does by itself (a scout explores, a colony ship
// settles, a warship defends). The parts give them; each shows as a button under the grid, pressed while the design
// keeps it. Saving stores the kept ones with the design; a design that keeps all its parts' orders stores none of
// its own and goes on taking them from its parts. One that keeps none takes them from its parts as well: the design
// library gives a design without orders of its own its parts' orders.
const int ordersLeft = 180;
const int ordersTop = 372;
const int ordersColumns = 3;
const int ordersShown = 9;
GuiStaticText@ ordersLabel;
GuiButton@[] orderButtons;
string[] orderTexts;    // the orders shown, as order texts ("AutoExplore:false:true"), in the design's order
string[] droppedOrders; // the orders the player switched off
string[] extraOrders;   // orders of the opened design that its parts do not give
string[] openedOrders;  // the opened design's own orders, until its parts' orders are known
bool ordersOpening = false;

void buildDefaultOrders() {
	@ordersLabel = GuiStaticText(recti(pos2di(ordersLeft, ordersTop), dim2di(400, 18)), localize("#UI_DS_Orders"),
		false, false, false, frame);
	orderButtons.resize(0);
}

int indexOfOrder(const string[]& texts, const string &in text) {
	for (uint i = 0; i < texts.length(); ++i)
		if (texts[i] == text)
			return int(i);
	return -1;
}

bool orderListed(const string[]& texts, const string &in text) {
	return indexOfOrder(texts, text) >= 0;
}

void addOrderText(string[]& texts, const string &in text) {
	texts.resize(texts.length() + 1);
	texts[texts.length() - 1] = text;
}

bool sameOrderTexts(const string[]& a, const string[]& b) {
	if (a.length() != b.length())
		return false;
	for (uint i = 0; i < a.length(); ++i)
		if (a[i] != b[i])
			return false;
	return true;
}

// The design about to be opened: its own orders decide which of its parts' orders it keeps.
void openDefaultOrders(const HullLayout@ layout) {
	openedOrders.resize(0);
	for (uint i = 0; i < layout.getOrderCount(); ++i) {
		string@ text = layout.getOrder(i).toString();
		if (text !is null)
			addOrderText(openedOrders, text);
	}
	ordersOpening = true;
}

void clearDefaultOrders() {
	droppedOrders.resize(0);
	extraOrders.resize(0);
	ordersOpening = false;
}

// The orders the design as it stands gets from its parts (a broken design keeps the list it had).
void noteDerivedOrders(const HullLayout@ layout) {
	if (layout is null)
		return;
	string[] derived;
	for (uint i = 0; i < layout.getOrderCount(); ++i) {
		string@ text = layout.getOrder(i).toString();
		if (text !is null)
			addOrderText(derived, text);
	}
	if (ordersOpening) {
		ordersOpening = false;
		for (uint i = 0; i < derived.length(); ++i)
			if (!orderListed(openedOrders, derived[i]))
				addOrderText(droppedOrders, derived[i]);
		for (uint i = 0; i < openedOrders.length(); ++i)
			if (!orderListed(derived, openedOrders[i]))
				addOrderText(extraOrders, openedOrders[i]);
	}
	for (uint i = 0; i < extraOrders.length(); ++i)
		if (!orderListed(derived, extraOrders[i]))
			addOrderText(derived, extraOrders[i]);
	if (!sameOrderTexts(derived, orderTexts)) {
		orderTexts = derived;
		remakeOrderButtons();
	}
	showDefaultOrders();
}

void remakeOrderButtons() {
	for (uint i = 0; i < orderButtons.length(); ++i)
		orderButtons[i].remove();
	uint count = uint(min(int(orderTexts.length()), ordersShown));
	orderButtons.resize(count);
	for (uint i = 0; i < count; ++i) {
		int column = int(i) % ordersColumns, row = int(i) / ordersColumns;
		GuiButton@ button = GuiButton(recti(pos2di(ordersLeft + column * 134, ordersTop + 20 + row * 22), dim2di(130, 20)),
			orderLabel(orderTexts[i]), frame);
		button.setToggleButton(true);
		button.setToolTip(orderTexts[i]);
		button.setID(int(i));
		bindGuiCallback(button, "onDefaultOrder");
		@orderButtons[i] = button;
	}
}

void showDefaultOrders() {
	for (uint i = 0; i < orderButtons.length(); ++i)
		orderButtons[i].setPressed(!orderListed(droppedOrders, orderTexts[i]));
}

// "#UI_DS_Order_<name>" for the order's name (the text before its arguments), else the order's text.
string orderLabel(const string &in text) {
	int colon = text.find(":");
	string key = "#UI_DS_Order_";
	if (colon < 0)
		key += text;
	else
		key += text.substr(0, uint16(colon));
	if (checkLocalize(key))
		return key; // now the translation
	return text;
}

bool onDefaultOrder(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	int index = e.Caller.getID();
	if (index >= 0 && uint(index) < orderTexts.length())
		toggleDefaultOrder(orderTexts[index]);
	return true;
}

// Switches an order shown for the design on or off; false for an order not shown.
bool toggleDefaultOrder(const string &in text) {
	if (!orderListed(orderTexts, text))
		return false;
	int at = indexOfOrder(droppedOrders, text);
	if (at >= 0)
		droppedOrders.erase(uint(at));
	else
		addOrderText(droppedOrders, text);
	showDefaultOrders();
	return true;
}

// The shown orders as "<order text> on|off", in the design's order.
string shownDefaultOrders() {
	string shown;
	for (uint i = 0; i < orderTexts.length(); ++i)
		shown += (i == 0 ? "" : ", ") + orderTexts[i] + (orderListed(droppedOrders, orderTexts[i]) ? " off" : " on");
	return shown;
}

// The kept orders go with the design when the player changed any: then they are the design's own, in their order.
void addDefaultOrdersToActiveHull() {
	if (droppedOrders.length() == 0 && extraOrders.length() == 0)
		return;
	activeHullClearOrders();
	for (uint i = 0; i < orderTexts.length(); ++i) {
		if (orderListed(droppedOrders, orderTexts[i]))
			continue;
		OrderDescriptor@ order = createOrderDescriptor(orderTexts[i]);
		if (order is null)
			continue;
		activeHullAddOrder(order);
		freeOrderDescriptor(order);
	}
}

void deinitDefaultOrders() {
	@ordersLabel = null;
	orderButtons.resize(0);
	orderTexts.resize(0);
	openedOrders.resize(0);
	clearDefaultOrders();
}
