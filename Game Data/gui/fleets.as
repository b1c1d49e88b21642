// The fleet window: the played empire's fleets with their commanders, member counts and formations. The chosen
// fleet can be renamed, broken up, given the selected ships, set in another formation, or selected; the selected
// ships can also be formed into a new fleet.

const int windowWidth = 520;
const int windowHeight = 330;
const float refreshSeconds = 0.5f;
const string[] formationKeys = {"#UI_FL_Wall", "#UI_FL_Box", "#UI_FL_Escort", "#UI_FL_Wedge"};
const FleetFormation[] formations = {FF_Wall, FF_Box, FF_Escort, FF_Wedge};

GuiWindow@ window;
GuiTable@ fleetTable;
GuiEditBox@ nameBox;
GuiButton@ renameButton;
GuiComboBox@ formationBox;
GuiButton@ addButton;
GuiButton@ selectButton;
GuiButton@ disbandButton;
GuiButton@ formButton;
GuiStaticText@ emptyText;

int[] shownIds;      // fleet ids in row order
int[] shownKeys;     // per row: member count and formation, to rebuild a row only when they change
int chosenId = -1;
float sinceRefresh = refreshSeconds;
bool escapeBound = false;

void init() {
}

void build() {
	pos2di at(getScreenWidth() / 2 - windowWidth / 2, 140);
	@window = GuiWindow(recti(at, dim2di(windowWidth, windowHeight)), localize("#UI_FL_Title"), WM_Close, null);
	@fleetTable = GuiTable(recti(pos2di(10, 30), dim2di(windowWidth - 20, 180)), true, window);
	fleetTable.addColumn(localize("#UI_FL_Name"));
	fleetTable.setColWidth(0, 160);
	fleetTable.addColumn(localize("#UI_FL_Commander"));
	fleetTable.setColWidth(1, 160);
	fleetTable.addColumn(localize("#UI_FL_Members"));
	fleetTable.setColWidth(2, 70);
	fleetTable.addColumn(localize("#UI_FL_Formation"));
	fleetTable.setColWidth(3, 90);
	bindGuiCallback(fleetTable, "onFleetChosen");
	@emptyText = GuiStaticText(recti(pos2di(20, 60), dim2di(windowWidth - 40, 18)), localize("#UI_FL_None"), false,
		false, false, window);

	int y = 220;
	@nameBox = GuiEditBox(recti(pos2di(10, y), dim2di(220, 22)), null, true, window);
	@renameButton = GuiButton(recti(pos2di(236, y), dim2di(100, 22)), localize("#UI_FL_Rename"), window);
	bindGuiCallback(renameButton, "onRename");
	@formationBox = GuiComboBox(recti(pos2di(346, y), dim2di(164, 22)), window);
	for (uint i = 0; i < formationKeys.length(); ++i)
		formationBox.addItem(localize(formationKeys[i]));
	bindGuiCallback(formationBox, "onFormation");

	y += 32;
	@addButton = GuiButton(recti(pos2di(10, y), dim2di(160, 22)), localize("#UI_FL_AddSelection"), window);
	bindGuiCallback(addButton, "onAdd");
	@selectButton = GuiButton(recti(pos2di(178, y), dim2di(160, 22)), localize("#UI_FL_Select"), window);
	bindGuiCallback(selectButton, "onSelect");
	@disbandButton = GuiButton(recti(pos2di(346, y), dim2di(164, 22)), localize("#UI_FL_Disband"), window);
	bindGuiCallback(disbandButton, "onDisband");
	y += 32;
	@formButton = GuiButton(recti(pos2di(10, y), dim2di(160, 22)), localize("#UI_FL_Form"), window);
	bindGuiCallback(formButton, "onForm");
}

// Opens the window, or brings it to the front when it is open.
void openFleets() {
	if (window is null)
		build();
	window.setVisible(true);
	window.bringToFront();
	bindEscapeEvent(window);
	escapeBound = true;
	refresh(true);
	markUiRect("fleets", window);
	markUiRect("fleets.list", fleetTable);
	markUiRect("fleets.name", nameBox);
	markUiRect("fleets.rename", renameButton);
	markUiRect("fleets.formation", formationBox);
	markUiRect("fleets.add", addButton);
	markUiRect("fleets.select", selectButton);
	markUiRect("fleets.disband", disbandButton);
	markUiRect("fleets.form", formButton);
}

void closeFleets() {
	if (window is null)
		return;
	window.setVisible(false);
	forgetEscape();
}

bool isFleetsOpen() {
	return window !is null && window.isVisible();
}

void forgetEscape() {
	if (escapeBound)
		clearEscapeEvent(window);
	escapeBound = false;
}

void tick(float seconds) {
	if (window is null || !window.isVisible()) {
		if (escapeBound)
			forgetEscape(); // closed by its own button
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
	@window = null;
}

int formationIndex(FleetFormation formation) {
	for (uint i = 0; i < formations.length(); ++i)
		if (formations[i] == formation)
			return int(i);
	return 0;
}

int keyOf(Fleet@ fleet) {
	return int(fleet.getMemberCount()) * 8 + formationIndex(fleet.getFormation());
}

Fleet@ fleetById(int id) {
	Empire@ player = getActiveEmpire();
	if (player is null || id < 0)
		return null;
	for (uint i = 0, n = player.getFleetCount(); i < n; ++i) {
		Fleet@ fleet = player.getFleet(i);
		if (fleet !is null && fleet.ID == id)
			return fleet;
	}
	return null;
}

Fleet@ chosenFleet() {
	return fleetById(chosenId);
}

// The table is rebuilt when fleets come or go; a row's figures when its members or formation change.
void refresh(bool always) {
	Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	uint count = player.getFleetCount();
	bool same = !always && count == shownIds.length();
	for (uint i = 0; same && i < count; ++i) {
		Fleet@ fleet = player.getFleet(i);
		same = fleet !is null && fleet.ID == shownIds[i];
	}
	if (!same) {
		fleetTable.clearRows();
		shownIds.resize(0);
		shownKeys.resize(0);
		int row = -1;
		for (uint i = 0; i < count; ++i) {
			Fleet@ fleet = player.getFleet(i);
			if (fleet is null)
				continue;
			uint at = shownIds.length();
			shownIds.resize(at + 1);
			shownKeys.resize(at + 1);
			shownIds[at] = fleet.ID;
			fleetTable.addRow();
			showRow(at, fleet);
			if (fleet.ID == chosenId)
				row = int(at);
		}
		emptyText.setVisible(shownIds.length() == 0);
		choose(row);
		return;
	}
	for (uint i = 0; i < shownIds.length(); ++i) {
		Fleet@ fleet = player.getFleet(i);
		if (fleet !is null && keyOf(fleet) != shownKeys[i])
			showRow(i, fleet);
	}
}

void showRow(uint row, Fleet@ fleet) {
	shownKeys[row] = keyOf(fleet);
	fleetTable.setCellText(0, row, fleet.getName());
	Object@ commander = fleet.getCommander();
	fleetTable.setCellText(1, row, commander is null ? "-" : commander.getName());
	fleetTable.setCellText(2, row, i_to_s(int(fleet.getMemberCount()) + (commander is null ? 0 : 1)));
	fleetTable.setCellText(3, row, localize(formationKeys[uint(formationIndex(fleet.getFormation()))]));
}

void choose(int row) {
	chosenId = row < 0 ? -1 : shownIds[uint(row)];
	fleetTable.setSelectedRow(row);
	Fleet@ fleet = chosenFleet();
	bool some = fleet !is null;
	// Empty, with the fleet's name as its tip: what the player types is the new name, not added to the old one.
	nameBox.setText(null);
	nameBox.setToolTip(some ? fleet.getName() : null);
	if (some)
		formationBox.setSelected(formationIndex(fleet.getFormation()));
	renameButton.setEnabled(some);
	formationBox.setEnabled(some);
	addButton.setEnabled(some);
	selectButton.setEnabled(some);
	disbandButton.setEnabled(some);
}

// Chooses the fleet of that name; false when the window does not list it.
bool chooseFleet(const string &in name) {
	if (window is null)
		return false;
	refresh(false);
	for (uint i = 0; i < shownIds.length(); ++i) {
		Fleet@ fleet = fleetById(shownIds[i]);
		if (fleet !is null && fleet.getName() == name) {
			choose(int(i));
			return true;
		}
	}
	return false;
}

// The name in the table's row of the chosen fleet ("" when none is chosen).
string chosenFleetRow() {
	for (uint i = 0; i < shownIds.length(); ++i)
		if (shownIds[i] == chosenId)
			return fleetTable.getCellText(0, i) + "|" + fleetTable.getCellText(1, i) + "|" + fleetTable.getCellText(2, i);
	return "";
}

// What Rename would name the chosen fleet.
string typedFleetName() {
	return nameBox is null ? "" : nameBox.getText();
}

bool onFleetChosen(const GUIEvent@ e) {
	if (e.EventType != GEVT_Table_Changed && e.EventType != GEVT_Table_Selected_Again)
		return false;
	choose(fleetTable.getSelectedRow());
	return true;
}

bool onRename(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	renameFleet(nameBox.getText());
	return true;
}

// Renames the chosen fleet; an empty name is refused.
void renameFleet(const string &in name) {
	Fleet@ fleet = chosenFleet();
	if (fleet is null || name.length() == 0)
		return;
	fleet.setName(name);
	refresh(true);
}

bool onFormation(const GUIEvent@ e) {
	if (e.EventType != GEVT_ComboBox_Changed)
		return false;
	Fleet@ fleet = chosenFleet();
	int index = formationBox.getSelected();
	if (fleet !is null && index >= 0 && index < int(formations.length()))
		fleet.setFormation(formations[uint(index)]);
	refresh(false);
	return true;
}

bool onAdd(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	addSelection();
	return true;
}

// The selected ships of the played empire that are not in the chosen fleet join it.
void addSelection() {
	Object@[] ships;
	selection(ships);
	addShips(ships);
}

void addShips(Object@[]& ships) {
	Fleet@ fleet = chosenFleet();
	Empire@ player = getActiveEmpire();
	if (fleet is null || player is null)
		return;
	Object@ commander = fleet.getCommander();
	for (uint i = 0; i < ships.length(); ++i) {
		Object@ ship = ships[i];
		if (ship is null || ship is commander || ship.getOwner() !is player || ship.toHulledObj() is null)
			continue;
		Fleet@ own = ship.toHulledObj().getFleet();
		if (own !is null && own.ID == fleet.ID)
			continue;
		fleet.addMember(ship);
	}
	refresh(false);
}

void selection(Object@[]& objects) {
	uint count = getSelectedObjectCount();
	objects.resize(count);
	for (uint i = 0; i < count; ++i)
		@objects[i] = getSelectedObject(i);
}

bool onSelect(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	selectFleet();
	return true;
}

// The chosen fleet's commander and members become the selection.
void selectFleet() {
	Fleet@ fleet = chosenFleet();
	if (fleet is null)
		return;
	selectObject(null);
	Object@ commander = fleet.getCommander();
	if (commander !is null)
		addSelectedObject(commander);
	for (uint i = 0, n = fleet.getMemberCount(); i < n; ++i) {
		Object@ member = fleet.getMember(i);
		if (member !is null)
			addSelectedObject(member);
	}
}

bool onDisband(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	disbandFleet();
	return true;
}

// The chosen fleet breaks up: each of its ships goes on alone.
void disbandFleet() {
	Fleet@ fleet = chosenFleet();
	if (fleet is null)
		return;
	Object@ commander = fleet.getCommander();
	if (commander is null)
		return;
	OrderList orders;
	if (orders.prepare(commander))
		orders.disbandFleet();
	orders.prepare(null);
	chosenId = -1;
	refresh(true);
}

bool onForm(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	formFleet();
	return true;
}

// The selected ships of the played empire form a new fleet.
void formFleet() {
	Object@[] ships;
	selection(ships);
	formFleetOf(ships);
}

void formFleetOf(Object@[]& ships) {
	FleetFormer former;
	for (uint i = 0; i < ships.length(); ++i)
		former.add(ships[i]);
	former.form();
	refresh(true);
}
