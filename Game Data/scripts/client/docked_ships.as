// The window of the ships docked in a carrier of the played empire (the right-click menu's "docked ships" choice
// opens it through the planet window): each ship launched alone, or all at once.

GuiWindow@ dockedWindow;
GuiListBox@ dockedList;
GuiButton@ undockButton;
GuiButton@ undockAllButton;
Object@ carrier;
uint[] dockedIds;

void showDockedShips(Object@ obj) {
	if (obj is null || obj.getOwner() !is getActiveEmpire()) {
		print("Planet window: no docked ships to manage");
		return;
	}
	if (dockedWindow is null) {
		pos2di at(getScreenWidth() / 2 - 150, 120);
		@dockedWindow = GuiWindow(recti(at, dim2di(300, 260)), null, WM_Close, null);
		@dockedList = GuiListBox(recti(pos2di(10, 28), dim2di(280, 190)), true, dockedWindow);
		@undockButton = GuiButton(getSkinnable("Button"), recti(pos2di(10, 226), dim2di(136, 24)),
			localize("#UI_PW_Launch"), dockedWindow);
		bindGuiCallback(undockButton, "onUndock");
		@undockAllButton = GuiButton(getSkinnable("Button"), recti(pos2di(154, 226), dim2di(136, 24)),
			localize("#UI_PW_LaunchAll"), dockedWindow);
		bindGuiCallback(undockAllButton, "onUndockAll");
	}
	@carrier = obj;
	dockedWindow.setText(localize("#UI_PW_Docked") + " " + obj.getName());
	refreshDocked(true);
	dockedWindow.setVisible(true);
	dockedWindow.bringToFront();
	clearEscapeEvent(dockedWindow);
	bindEscapeEvent(dockedWindow);
	markUiRect("planet_window.docked", dockedWindow);
	markUiRect("planet_window.docked.launch", undockButton);
	markUiRect("planet_window.docked.launch_all", undockAllButton);
}

void refreshDocked(bool always) {
	if (carrier is null || !carrier.isValid()) {
		dockedWindow.setVisible(false);
		clearEscapeEvent(dockedWindow);
		return;
	}
	ObjDockedList docked;
	docked.prepare(carrier);
	bool same = !always && docked.childCount == dockedIds.length();
	for (uint i = 0; same && i < docked.childCount; ++i) {
		Object@ child = docked.getChild(i);
		same = child !is null && child.uid == dockedIds[i];
	}
	if (!same) {
		dockedIds.resize(0);
		dockedList.clear();
		for (uint i = 0; i < docked.childCount; ++i) {
			Object@ child = docked.getChild(i);
			if (child is null)
				continue;
			dockedIds.resize(dockedIds.length() + 1);
			dockedIds[dockedIds.length() - 1] = child.uid;
			dockedList.addItem(child.getName(), child.uid);
		}
	}
	docked.prepare(null);
}

bool onUndock(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	int index = dockedList.getSelected();
	if (carrier !is null && index >= 0) {
		Object@ ship = getObjectByID(dockedList.getItemID(uint(index)));
		if (ship !is null)
			carrier.undock(ship);
		refreshDocked(true);
	}
	return true;
}

bool onUndockAll(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	if (carrier !is null)
		carrier.undockAll();
	refreshDocked(true);
	return true;
}

// Kept up to date by the planet window's tick while it shows.
void refreshDockedShips() {
	if (dockedWindow !is null && dockedWindow.isVisible())
		refreshDocked(false);
}

void closeDockedShips() {
	@carrier = null;
	if (dockedWindow is null)
		return;
	clearEscapeEvent(dockedWindow);
	dockedWindow.remove();
	@dockedWindow = null;
}
