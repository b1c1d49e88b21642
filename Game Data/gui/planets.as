// The planets window, at the top left of the middle (clear of the stores at the top right, the messages at the bottom
// left and the middle of the screen, where the galaxy is clicked): the played empire's planets in a list (each item carries the planet's
// object id), a table of what each planet stores that sorts by the clicked column, a filter on the names, a sort
// order for the list, a menu on right click, and two icon buttons (flip the order, refresh).

const string[] storeNames = {"Metals", "Electronics", "AdvParts", "Food"};
const string[] storeHeads = {"Metals", "Elec.", "Parts", "Food"};
const int windowWidth = 360;
const int windowHeight = 230;
const float refreshSeconds = 2;

GuiDraggable@ frame;
GuiStaticText@ title;
GuiEditBox@ filter;
GuiComboBox@ order;
GuiButton@ flipButton;
GuiButton@ refreshButton;
GuiListBox@ planetList;
GuiTable@ storeTable;
GuiContextMenu@ menu;
uint[] shownIds;
string shownFilter;
float sinceRefresh = refreshSeconds;

void init() {
	pos2di at(getScreenWidth() / 2 - 240, 4);
	@frame = GuiDraggable(getSkinnable("Dialog"), recti(at, dim2di(windowWidth, windowHeight)), true, null);
	@title = GuiStaticText(recti(pos2di(12, 4), dim2di(200, 18)), "Planets", false, false, false, frame);
	@filter = GuiEditBox(recti(pos2di(10, 26), dim2di(140, 22)), null, true, frame);
	@order = GuiComboBox(recti(pos2di(156, 26), dim2di(130, 22)), frame);
	order.addItem("Name A-Z");
	order.addItem("Name Z-A");
	order.setSelected(0);
	@flipButton = GuiButton(recti(pos2di(292, 29), dim2di(16, 16)), null, frame);
	flipButton.setSprites("gui_icons", 0, 1, 2);
	flipButton.setToolTip("Flip the order");
	@refreshButton = GuiButton(recti(pos2di(314, 29), dim2di(16, 16)), null, frame);
	refreshButton.setSprites("gui_icons", 3, 4, 5);
	refreshButton.setToolTip("Refresh");
	@planetList = GuiListBox(recti(pos2di(10, 52), dim2di(windowWidth - 20, 70)), true, frame);
	@storeTable = GuiTable(recti(pos2di(10, 128), dim2di(windowWidth - 20, windowHeight - 138)), true, frame);
	storeTable.setSortable(true);
	storeTable.addColumn("Planet");
	storeTable.setColWidth(0, 120);
	for (uint i = 0; i < storeHeads.length(); ++i) {
		storeTable.addColumn(storeHeads[i]);
		storeTable.setColWidth(i + 1, 50);
	}
	bindGuiCallback(planetList, "onList");
	bindGuiCallback(filter, "onFilter");
	bindGuiCallback(order, "onOrder");
	bindGuiCallback(flipButton, "onFlip");
	bindGuiCallback(refreshButton, "onRefresh");
}

bool onList(const GUIEvent@ e) {
	if (e.EventType == GEVT_Listbox_Changed) {
		int index = planetList.getSelected();
		if (index < 0)
			return false;
		uint id = planetList.getItemID(uint(index));
		Object@ planet = getObjectByID(id);
		print("Planets window: selected " + id + " " + (planet is null ? "?" : planet.getName()));
		return true;
	}
	if (e.EventType == GEVT_Listbox_Hovered) {
		print("Planets window: GEVT_Listbox_Hovered " + planetList.getHovered());
		return true;
	}
	if (e.EventType == GEVT_Right_Clicked) {
		showMenu();
		return true;
	}
	return false;
}

bool onFilter(const GUIEvent@ e) {
	if (e.EventType != GEVT_EditBox_Changed && e.EventType != GEVT_EditBox_Enter_Pressed)
		return false;
	refresh(true);
	return true;
}

bool onOrder(const GUIEvent@ e) {
	if (e.EventType != GEVT_ComboBox_Changed)
		return false;
	refresh(true);
	return true;
}

bool onFlip(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	order.setSelected(1 - order.getSelected());
	refresh(true);
	return true;
}

bool onRefresh(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	refresh(true);
	return true;
}

// The menu opens over the list: clearing the filter, refreshing, or naming the selected planet in the log.
void showMenu() {
	if (menu !is null)
		menu.remove();
	recti area = planetList.getAbsolutePosition();
	@menu = GuiContextMenu(recti(area.UpperLeftCorner + pos2di(40, 20), dim2di(140, 60)), null);
	menu.addItem("Clear filter", 1, true, false, false);
	menu.addItem("Refresh", 2, true, false, false);
	menu.addItem("Name the selected planet", 3, planetList.getSelected() >= 0, false, false);
	bindGuiCallback(menu, "onMenu");
	menu.focus(); // a click elsewhere closes it
	print("Planets window: menu shown");
}

bool onMenu(const GUIEvent@ e) {
	if (e.EventType != GEVT_Menu_Item_Selected || menu is null)
		return false;
	int chosen = menu.getSelected();
	if (chosen == 0)
		filter.setText(null);
	if (chosen == 2 && planetList.getSelected() >= 0)
		print("Planets window: " + planetList.getItem(uint(planetList.getSelected())));
	refresh(true);
	return true;
}

// The played empire's planets whose names hold the filter's text, sorted by name in the chosen order.
void collect(Object@[]& planets) {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	string wanted = filter.getText();
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		objects.prepare(getSystem(s));
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ object = objects.getChild(i);
			if (object is null || object.getOwner() !is player || object.toPlanet() is null)
				continue;
			if (wanted.length() > 0 && object.getName().find(wanted) < 0)
				continue;
			planets.resize(planets.length() + 1);
			@planets[planets.length() - 1] = object;
		}
	}
	objects.prepare(null);
	bool descending = order.getSelected() == 1;
	for (uint i = 1; i < planets.length(); ++i) {
		Object@ moving = planets[i];
		int j = int(i) - 1;
		while (j >= 0 && (planets[j].getName() > moving.getName()) != descending) {
			@planets[j + 1] = planets[j];
			--j;
		}
		@planets[j + 1] = moving;
	}
}

// Rebuilds the list and the table when the planets shown change (or when asked): rebuilding loses the selection.
void refresh(bool always) {
	Object@[] planets;
	collect(planets);
	bool same = !always && planets.length() == shownIds.length();
	for (uint i = 0; same && i < planets.length(); ++i)
		same = planets[i].uid == shownIds[i];
	if (same)
		return;
	shownIds.resize(planets.length());
	planetList.clear();
	storeTable.clearRows();
	for (uint i = 0; i < planets.length(); ++i) {
		Object@ planet = planets[i];
		shownIds[i] = planet.uid;
		planetList.addItem(planet.getName(), planet.uid);
		storeTable.addRow();
		storeTable.setCellText(0, i, planet.getName());
		for (uint r = 0; r < storeNames.length(); ++r) {
			float value = 0, room = 0, required = 0, cargo = 0;
			planet.getStateVals(storeNames[r], value, room, required, cargo);
			storeTable.setCellText(r + 1, i, standardize(value));
		}
	}
	print("Planets window: showing " + planets.length() + " planets");
}

void tick(float seconds) {
	sinceRefresh += seconds;
	if (sinceRefresh < refreshSeconds || frame is null)
		return;
	sinceRefresh = 0;
	refresh(false);
}

void deinit() {
	if (menu !is null)
		menu.remove();
	@menu = null;
	@planetList = null;
	@storeTable = null;
	@filter = null;
	@order = null;
	@flipButton = null;
	@refreshButton = null;
	@title = null;
	if (frame !is null)
		frame.remove();
	@frame = null;
}
