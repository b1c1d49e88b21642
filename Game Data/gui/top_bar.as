// The top bar across the screen: the player empire's stock and rate of each resource that can be moved, the game
// time, the speed with its pause and step buttons, the unread messages and buttons for the other windows (the home
// system window's among them: its close button only hides it). Texts change only when what they show changes.

import void openMessageLog() from "message_log";
import void openDesigner() from "designer";
import void openResearch() from "research";
import void openDiplomacy() from "diplomacy";
import void openFleets() from "fleets";
import void openSystemWindow() from "system_window";

#include "/../scripts/client/backdrops.as"

const int barHeight = 30;
const int resourceWidth = 96;
const int iconSize = 16;
const int buttonSize = 22;
const float stockSeconds = 1;

GuiElement@ bar;
// One cell per shown resource.
string[] resourceNames;
GuiImage@[] resourceIcons;
GuiStaticText@[] resourceTexts;
double[] shownStock;
double[] shownRate;
double[] lastStock;
float sinceStock = stockSeconds;
double stockTime = -1;

GuiStaticText@ dateText;
int shownMinute = -1;
GuiStaticText@ speedText;
float shownSpeed = -1;
GuiButton@ pauseButton;
GuiButton@ slowerButton;
GuiButton@ fasterButton;
GuiButton@ messagesButton;
uint shownUnread = 0;
uint readMessages = 0;
GuiButton@[] windowButtons;
const string[] windowKeys = {"designer", "research", "diplomacy", "fleets", "system"};
const string[] windowTips = {"#UI_Designer", "#UI_Research", "#UI_Diplomacy", "#UI_Fleets", "#UI_HomeSystem"};
string pausedText;

void init() {
	int width = getScreenWidth();
	@bar = makeBackdrop("LightBackground", recti(pos2di(0, 0), dim2di(width, barHeight)), null);
	int x = 6;
	for (uint r = 0; r < getResourceCount(); ++r) {
		const Resource@ res = getResource(r);
		if (res is null || !res.canTransfer)
			continue;
		string name = res.getName();
		uint at = resourceNames.length();
		resourceNames.resize(at + 1);
		resourceIcons.resize(at + 1);
		resourceTexts.resize(at + 1);
		resourceNames[at] = name;
		GuiImage@ icon = GuiImage(pos2di(x, (barHeight - iconSize) / 2), "ui_res_" + name, bar);
		icon.setToolTip(res.getLocaleName());
		@resourceIcons[at] = icon;
		GuiStaticText@ text = GuiStaticText(recti(pos2di(x + iconSize + 4, 7), dim2di(resourceWidth - iconSize - 8, 18)),
			"0", false, false, false, bar);
		text.setToolTip(res.getLocaleName());
		@resourceTexts[at] = text;
		x += resourceWidth;
	}
	shownStock.resize(resourceNames.length());
	shownRate.resize(resourceNames.length());
	lastStock.resize(resourceNames.length());
	for (uint i = 0; i < shownStock.length(); ++i) {
		shownStock[i] = -1;
		shownRate[i] = 0;
		lastStock[i] = 0;
	}

	// The right side, from the right edge inwards.
	int right = width - 4;
	windowButtons.resize(windowKeys.length());
	for (int i = int(windowKeys.length()) - 1; i >= 0; --i) {
		right -= buttonSize + 2;
		GuiButton@ button = iconButton(right, "ui_btn_" + windowKeys[i], localize(windowTips[i]));
		bindGuiCallback(button, "onWindowButton");
		@windowButtons[i] = button;
	}
	right -= 54;
	@messagesButton = GuiButton(recti(pos2di(right, 4), dim2di(50, buttonSize)), "0", bar);
	messagesButton.setToolTip(localize("#UI_Messages"));
	bindGuiCallback(messagesButton, "onMessagesButton");
	right -= buttonSize + 10;
	@fasterButton = iconButton(right, "ui_btn_faster", localize("#UI_Faster"));
	bindGuiCallback(fasterButton, "onFaster");
	right -= 46;
	@speedText = GuiStaticText(recti(pos2di(right, 7), dim2di(44, 18)), "", false, false, false, bar);
	speedText.setTextAlignment(EA_Center, EA_Top);
	right -= buttonSize + 2;
	@slowerButton = iconButton(right, "ui_btn_slower", localize("#UI_Slower"));
	bindGuiCallback(slowerButton, "onSlower");
	right -= buttonSize + 2;
	@pauseButton = iconButton(right, "ui_btn_pause", localize("#UI_Pause"));
	bindGuiCallback(pauseButton, "onPause");
	right -= 80;
	@dateText = GuiStaticText(recti(pos2di(right, 7), dim2di(74, 18)), "", false, false, false, bar);
	dateText.setToolTip(localize("#UI_GameTime"));
	pausedText = localize("#UI_Paused");
	markTopBar();
}

GuiButton@ iconButton(int left, const string &in image, const string &in tip) {
	GuiButton@ button = GuiButton(recti(pos2di(left, 4), dim2di(buttonSize, buttonSize)), null, bar);
	button.setImage(image);
	button.setToolTip(tip);
	return button;
}

void markTopBar() {
	markUiRect("top_bar", bar);
	markUiRect("top_bar.pause", pauseButton);
	markUiRect("top_bar.slow_down", slowerButton);
	markUiRect("top_bar.speed_up", fasterButton);
	markUiRect("top_bar.speed", speedText);
	markUiRect("top_bar.messages", messagesButton);
	for (uint i = 0; i < windowButtons.length(); ++i)
		markUiRect("top_bar." + windowKeys[i], windowButtons[i]);
	for (uint i = 0; i < resourceIcons.length(); ++i)
		markUiRect("top_bar.resource:" + resourceNames[i], resourceIcons[i]);
}

void tick(float seconds) {
	if (bar is null)
		return;
	updateSpeed();
	updateDate();
	sinceStock += seconds;
	if (sinceStock >= stockSeconds) {
		sinceStock = 0;
		updateMessages();
		updateStock();
	}
}

void updateSpeed() {
	float speed = getGameSpeedFactor();
	if (speed == shownSpeed)
		return;
	shownSpeed = speed;
	string text = speed <= 0 ? pausedText : (speed == floor(speed) ? "x" + int(speed) : "x" + standardize(speed));
	speedText.setText(text);
	print("Top bar: speed " + text);
}

// The game time as hours and minutes, rebuilt once a game minute.
void updateDate() {
	int minutes = int(getGameTime() / 60);
	if (minutes == shownMinute)
		return;
	shownMinute = minutes;
	int hours = minutes / 60;
	int rest = minutes % 60;
	dateText.setText(localize("#UI_Day") + " " + (hours / 24 + 1) + ", " + (hours % 24) + (rest < 10 ? ":0" : ":") + rest);
}

void updateMessages() {
	Empire@ player = getPlayerEmpire();
	if (player is null)
		return;
	EmpireMessages walk;
	walk.prepare(player);
	uint count = walk.getCount();
	walk.prepare(null);
	if (count < readMessages)
		readMessages = count;
	uint unread = count - readMessages;
	if (unread == shownUnread)
		return;
	shownUnread = unread;
	messagesButton.setText("" + unread);
}

// What the player's objects hold of each shown resource, summed over every system, and its change per second.
void updateStock() {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	double[] stock(resourceNames.length(), 0);
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		objects.prepare(getSystem(s));
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ object = objects.getChild(i);
			if (object is null || object.getOwner() !is player)
				continue;
			for (uint r = 0; r < resourceNames.length(); ++r) {
				float value = 0, room = 0, required = 0, cargo = 0;
				if (object.getStateVals(resourceNames[r], value, room, required, cargo))
					stock[r] += value + cargo;
			}
		}
	}
	objects.prepare(null);
	double now = getGameTime();
	double elapsed = stockTime < 0 ? 0 : now - stockTime;
	stockTime = now;
	for (uint r = 0; r < resourceNames.length(); ++r) {
		double rate = elapsed > 0 ? (stock[r] - lastStock[r]) / elapsed : shownRate[r];
		lastStock[r] = stock[r];
		if (int(stock[r]) == int(shownStock[r]) && int(rate * 10) == int(shownRate[r] * 10))
			continue;
		shownStock[r] = stock[r];
		shownRate[r] = rate;
		string sign = rate >= 0 ? " +" : " ";
		resourceTexts[r].setText(standardize(float(stock[r])) + sign + standardize(float(rate)));
	}
}

// The steps of the speed keys: halving below 1, whole steps of two above 2.
float slowerSpeed(float s) {
	if (s <= 0.06f)
		return s;
	if (s < 1.01f)
		return s / 2;
	if (s < 2.01f)
		return 1;
	return 2 * ceil((s - 2) / 2);
}

float fasterSpeed(float s) {
	if (s <= 0)
		return 1;
	if (s < 0.99f)
		return 2 * s;
	if (s < 1.01f)
		return 2;
	return 2 * floor((s + 2) / 2);
}

bool onPause(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	pauseGame();
	return true;
}

bool onSlower(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked || isClient())
		return false;
	setGameSpeedFactor(shiftKey ? 0.03f : slowerSpeed(getGameSpeedFactor()));
	return true;
}

// From a pause the first step resumes at normal speed.
bool onFaster(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked || isClient())
		return false;
	setGameSpeedFactor(shiftKey ? 10.f : fasterSpeed(getGameSpeedFactor()));
	return true;
}

bool onMessagesButton(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	readMessages += shownUnread;
	sinceStock = stockSeconds; // the count shows the change at once
	openMessageLog();
	return true;
}

bool onWindowButton(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	for (uint i = 0; i < windowButtons.length(); ++i) {
		if (e.Caller !is windowButtons[i].toGuiElement())
			continue;
		if (windowKeys[i] == "designer")
			openDesigner();
		else if (windowKeys[i] == "research")
			openResearch();
		else if (windowKeys[i] == "diplomacy")
			openDiplomacy();
		else if (windowKeys[i] == "fleets")
			openFleets();
		else
			openSystemWindow();
		return true;
	}
	return false;
}

void deinit() {
	resourceIcons.resize(0);
	resourceTexts.resize(0);
	windowButtons.resize(0);
	@dateText = null;
	@speedText = null;
	@pauseButton = null;
	@slowerButton = null;
	@fasterButton = null;
	@messagesButton = null;
	if (bar !is null)
		bar.remove();
	@bar = null;
}
