// The galaxy's own hooks: what clicks, boxes and paint drags select, what a double click opens, the tooltip of the
// hovered object, the menu of orders a right click offers, the escape menu and the keys that open the other
// windows. The orders themselves live in "scripts/client/context_orders.as".

#include "/../scripts/client/context_orders.as"
#include "/../scripts/client/backdrops.as"

import void openPlanetWindow(Object@ planet) from "planet_window";
import void multiBuildAt(Object@ at, const HullLayout@ layout) from "planet_window";
import void multiBuildInSystem(System@ system, const HullLayout@ layout) from "planet_window";
import void multiBuildStructure(Planet@ planet, const subSystemDef@ def) from "planet_window";
import void openDockedWindow(Object@ obj) from "planet_window";
import void openDesigner() from "designer";
import void closeDesigner() from "designer";
import bool isDesignerOpen() from "designer";
import void openResearch() from "research";
import void closeResearch() from "research";
import bool isResearchOpen() from "research";
import void openDiplomacy() from "diplomacy";
import void closeDiplomacy() from "diplomacy";
import bool isDiplomacyOpen() from "diplomacy";
import void openFleets() from "fleets";
import void closeFleets() from "fleets";
import bool isFleetsOpen() from "fleets";
import void openSystemWindow() from "system_window";
import void closeSystemWindow() from "system_window";
import bool isSystemWindowOpen() from "system_window";

// Key codes of the engine's key map.
const uint8 keyF2 = 0x71;
const uint8 keyF3 = 0x72;
const uint8 keyF4 = 0x73;
const uint8 keyF5 = 0x74;
const uint8 keyF6 = 0x75;

void init() {
	loadOrderTexts();
	makeTooltip();
	bindFuncToKey(keyF2, "gui::onKeyDesigner");
	bindFuncToKey(keyF3, "gui::onKeyResearch");
	bindFuncToKey(keyF4, "gui::onKeyDiplomacy");
	bindFuncToKey(keyF5, "gui::onKeyFleets");
	bindFuncToKey(keyF6, "gui::onKeySystem");
}

void deinit() {
	closeOrderMenu();
	closeEscapeMenu();
	escapeButtons.resize(0);
	@escapeTitle = null;
	if (escapeFrame !is null)
		escapeFrame.remove();
	@escapeFrame = null;
	if (tipFrame !is null)
		tipFrame.remove();
	@tipFrame = null;
	@tipText = null;
	@tipObject = null;
}

// ---- Selecting ----------------------------------------------------------------------------------------------

// The selection follows the modifiers that the native selection reads: Shift adds, Ctrl toggles.
void onClick(Object@ obj) {
	closeOrderMenu();
	selectObject(obj);
}

// An own planet opens its window; anything else is brought into view.
void onDoubleClick(Object@ obj) {
	if (obj is null)
		return;
	if (obj.toPlanet() !is null && obj.getOwner() is getActiveEmpire()) {
		openPlanetWindow(obj);
		return;
	}
	cameraZoomTo(obj, false, true);
}

void onBoxSelect(Object@ obj) {
	if (obj !is null)
		addSelectedObject(obj);
}

// A paint drag collects the player's own objects it passes over.
void onPaintSelect(Object@ obj) {
	if (obj !is null && obj.getOwner() is getActiveEmpire() && !isSelected(obj))
		addSelectedObject(obj);
}

// The next selected object becomes the one the camera and the panels follow.
void onCycleSelection() {
	uint count = getSelectedObjectCount();
	if (count < 2)
		return;
	uint next = (getSubSelection() + 1) % count;
	setSubSelection(next);
	Object@ obj = getSelectedObject(next);
	if (obj !is null)
		setCameraFocus(obj);
}

// ---- Tooltip ------------------------------------------------------------------------------------------------

GuiElement@ tipFrame;
GuiStaticText@ tipText;
Object@ tipObject;
const int tipWidth = 200;
const int tipHeight = 70;

void makeTooltip() {
	@tipFrame = makeBackdrop("LightBackground", recti(pos2di(0, 0), dim2di(tipWidth, tipHeight)), null);
	@tipText = GuiStaticText(recti(pos2di(6, 4), dim2di(tipWidth - 12, tipHeight - 8)), null, false, true, false, tipFrame);
	tipFrame.setVisible(false);
	tipFrame.setEnabled(false); // clicks go through to the galaxy
}

pos2di tipCursor(-1, -1);
bool tipMoved = false;

// Called every frame: the text is built only when another object comes under the cursor. The tooltip shows once the
// cursor has moved over the object: what passes under a resting cursor (ships flying, the camera turning) shows none.
void OnMouseOverContext(Object@ obj, pos2di at) {
	if (tipFrame is null)
		return;
	bool moved = tipCursor.x >= 0 && (at.x != tipCursor.x || at.y != tipCursor.y); // the first call sets the start
	tipCursor = at;
	if (obj is null) {
		if (tipObject !is null) {
			@tipObject = null;
			tipFrame.setVisible(false);
		}
		tipMoved = false;
		return;
	}
	if (obj !is tipObject) {
		@tipObject = obj;
		tipMoved = false;
		tipText.setText(describeObject(obj));
		tipFrame.setVisible(false);
	}
	if (moved && !tipMoved) {
		tipMoved = true;
		tipFrame.setVisible(true);
		tipFrame.bringToFront();
	}
	if (!tipMoved)
		return;
	int x = at.x + 18, y = at.y + 18;
	if (x + tipWidth > getScreenWidth())
		x = at.x - tipWidth - 4;
	if (y + tipHeight > getScreenHeight())
		y = at.y - tipHeight - 4;
	tipFrame.setPosition(pos2di(x, y));
}

// Name, owner, kind and health (or population) of an object, one line each.
string describeObject(Object@ obj) {
	string text = obj.getName();
	const Empire@ owner = obj.getOwner();
	if (owner !is null && owner.isValid())
		text += "\n" + owner.getName();
	else
		text += "\n" + localize("#UI_Unowned");
	text += "\n" + kindName(obj);
	Planet@ planet = obj.toPlanet();
	if (planet !is null)
		text += "\n" + localize("#UI_Population") + ": " + standardize(planet.getPopulation()) + " / "
			+ standardize(planet.getMaxPopulation());
	float health = healthOf(obj);
	if (health >= 0)
		text += "\n" + localize("#UI_Health") + ": " + int(health * 100 + 0.5f) + "%";
	return text;
}

string kindName(Object@ obj) {
	if (obj.toPlanet() !is null)
		return localize("#UI_KindPlanet");
	if (obj.toStar() !is null)
		return localize("#UI_KindStar");
	if (obj.toSystem() !is null)
		return localize("#UI_KindSystem");
	if (obj.toOddity() !is null)
		return localize("#UI_KindOddity");
	HulledObj@ hulled = obj.toHulledObj();
	if (hulled !is null) {
		const HullLayout@ design = hulled.getHull();
		string kind = localize(obj.canMoveSelf() ? "#UI_KindShip" : "#UI_KindStation");
		return design is null ? kind : kind + " (" + design.getName() + ")";
	}
	return localize("#UI_KindOther");
}

// The share of its hit points an object still has (from its "Damage" state), or -1 when it has none.
float healthOf(Object@ obj) {
	float damage = 0, most = 0, required = 0, cargo = 0;
	if (!obj.getStateVals("Damage", damage, most, required, cargo) || most <= 0)
		return -1;
	float left = 1 - damage / most;
	return left < 0 ? 0 : left;
}

// ---- Orders by right click ----------------------------------------------------------------------------------

GuiContextMenu@ orderMenu;
Object@ menuTarget;
string[] menuKeys;

void onRightClick(Object@ target) {
	openOrderMenu(target, getMousePosition());
}

void openOrderMenu(Object@ target, pos2di at) {
	closeOrderMenu();
	if (target is null)
		return;
	fitOrders(target, menuKeys);
	if (menuKeys.length() == 0)
		return;
	@menuTarget = target;
	@orderMenu = GuiContextMenu(recti(at, dim2di(1, 1)), null);
	if (orderMenu is null)
		return;
	for (uint i = 0; i < menuKeys.length(); ++i)
		orderMenu.addItem(orderLabel(menuKeys[i]), i, true, false, false);
	bindGuiCallback(orderMenu, "onOrderMenu");
	bindEscapeEvent(orderMenu); // Escape closes it before anything else
	orderMenu.focus(); // a click elsewhere closes it
	markUiRect("gui.orders", orderMenu);
}

bool onOrderMenu(const GUIEvent@ e) {
	if (orderMenu is null || e.Caller !is orderMenu.toGuiElement())
		return false;
	if (e.EventType == GEVT_Menu_Item_Selected) {
		int chosen = orderMenu.getSelected();
		if (chosen >= 0 && uint(chosen) < menuKeys.length())
			giveOrder(menuKeys[chosen], menuTarget, shiftKey, ctrlKey);
		closeOrderMenu();
		return true;
	}
	if (e.EventType == GEVT_Closed) {
		closeOrderMenu();
		return true;
	}
	return false;
}

void closeOrderMenu() {
	if (orderMenu !is null) {
		clearEscapeEvent(orderMenu);
		clearGuiCallback(orderMenu);
		orderMenu.remove();
	}
	@orderMenu = null;
	@menuTarget = null;
}

// ---- Windows of other modules -------------------------------------------------------------------------------

void onManageQueue(Object@ obj) {
	if (obj !is null)
		openPlanetWindow(obj);
}

void multiBuild(Object@ at, const HullLayout@ layout) {
	multiBuildAt(at, layout);
}

void multiBuild(System@ system, const HullLayout@ layout) {
	multiBuildInSystem(system, layout);
}

void multiBuild(Planet@ planet, const subSystemDef@ def) {
	multiBuildStructure(planet, def);
}

void onManageDocked(Object@ obj) {
	if (obj !is null)
		openDockedWindow(obj);
}

// Each window's key opens it, and closes it when it is open.
bool onKeyDesigner(uint8 flags) {
	if (flags & KF_Pressed != 0) {
		if (isDesignerOpen())
			closeDesigner();
		else
			openDesigner();
	}
	return true;
}

bool onKeyResearch(uint8 flags) {
	if (flags & KF_Pressed != 0) {
		if (isResearchOpen())
			closeResearch();
		else
			openResearch();
	}
	return true;
}

bool onKeyDiplomacy(uint8 flags) {
	if (flags & KF_Pressed != 0) {
		if (isDiplomacyOpen())
			closeDiplomacy();
		else
			openDiplomacy();
	}
	return true;
}

bool onKeyFleets(uint8 flags) {
	if (flags & KF_Pressed != 0) {
		if (isFleetsOpen())
			closeFleets();
		else
			openFleets();
	}
	return true;
}

bool onKeySystem(uint8 flags) {
	if (flags & KF_Pressed != 0) {
		if (isSystemWindowOpen())
			closeSystemWindow();
		else
			openSystemWindow();
	}
	return true;
}

// ---- Escape menu --------------------------------------------------------------------------------------------

GuiElement@ escapeFrame;
GuiStaticText@ escapeTitle; // held: an element without a script handle leaves the GUI
GuiButton@[] escapeButtons;
bool escapePaused = false; // the menu stopped a running game, and lets it run on when it closes
const string[] escapeKeys = {"resume", "save", "quicksave", "options", "main_menu", "quit"};
const string[] escapeTexts = {"#UI_Resume", "#UI_SaveGame", "#UI_QuickSave", "#UI_Options", "#UI_MainMenu", "#UI_Quit"};
const int escapeWidth = 260;
const int escapeButtonHeight = 30;

// Escape with no window left to close: the menu opens, or closes when it is open.
void onTriggerEscapeMenu() {
	if (escapeFrame !is null && escapeFrame.isVisible()) {
		closeEscapeMenu();
		return;
	}
	openEscapeMenu();
}

void openEscapeMenu() {
	closeOrderMenu();
	int height = 40 + int(escapeKeys.length()) * (escapeButtonHeight + 8);
	if (escapeFrame is null) {
		pos2di at((getScreenWidth() - escapeWidth) / 2, (getScreenHeight() - height) / 2);
		@escapeFrame = makeDialog(recti(at, dim2di(escapeWidth, height)));
		if (escapeFrame is null)
			return;
		@escapeTitle = GuiStaticText(recti(pos2di(12, 4), dim2di(escapeWidth - 24, 18)), localize("#UI_GameMenu"),
			false, false, false, escapeFrame);
		escapeButtons.resize(escapeKeys.length());
		for (uint i = 0; i < escapeKeys.length(); ++i) {
			recti place(pos2di(20, 34 + int(i) * (escapeButtonHeight + 8)), dim2di(escapeWidth - 40, escapeButtonHeight));
			@escapeButtons[i] = GuiButton(place, localize(escapeTexts[i]), escapeFrame);
			if (escapeButtons[i] !is null)
				bindGuiCallback(escapeButtons[i], "onEscapeButton");
		}
		bindGuiCallback(escapeFrame, "onEscapeFrame");
	}
	escapeFrame.setVisible(true);
	escapeFrame.bringToFront();
	bindEscapeEvent(escapeFrame);
	if (getGameSpeedFactor() > 0) {
		pauseGame(true);
		escapePaused = true;
	}
	markEscapeMenu();
}

// The text in the open game menu's title bar; empty when no title shows.
string escapeMenuTitle() {
	if (escapeTitle is null || !escapeTitle.isTrulyVisible() || !escapeTitle.isAncestor(escapeFrame))
		return "";
	return escapeTitle.getText();
}

void markEscapeMenu() {
	markUiRect("gui.escape", escapeFrame);
	markUiRect("gui.escape.title", escapeTitle);
	for (uint i = 0; i < escapeButtons.length(); ++i)
		markUiRect("gui.escape." + escapeKeys[i], escapeButtons[i]);
}

void closeEscapeMenu() {
	if (escapeFrame is null)
		return;
	clearEscapeEvent(escapeFrame);
	escapeFrame.setVisible(false);
	// Unless the player set the game going again meanwhile; the save window that Save opens stops it on its own.
	if (escapePaused && getGameSpeedFactor() <= 0)
		pauseGame(false);
	escapePaused = false;
	markEscapeMenu();
}

bool onEscapeFrame(const GUIEvent@ e) {
	if (e.EventType == GEVT_Closed && e.Caller is escapeFrame) {
		closeEscapeMenu();
		return true;
	}
	return false;
}

bool onEscapeButton(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	for (uint i = 0; i < escapeButtons.length(); ++i)
		if (escapeButtons[i] !is null && e.Caller is escapeButtons[i].toGuiElement()) {
			runEscapeEntry(escapeKeys[i]);
			return true;
		}
	return false;
}

void runEscapeEntry(const string &in key) {
	closeEscapeMenu();
	if (key == "save")
		openSaveGameMenu();
	else if (key == "quicksave")
		quicksaveGame();
	else if (key == "options")
		openOptions();
	else if (key == "main_menu")
		returnToMainMenu();
	else if (key == "quit")
		quitGame();
}
