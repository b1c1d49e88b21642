// The research window: the technologies the played empire can see, laid out by their places in the research web
// and joined by their links, each with its level, the cost of its next level and a bar of the progress towards it;
// the current target above them. Clicking a technology makes it the target; a drag in the web pans it and the wheel
// zooms it about the cursor. Built when first opened; closed by its button or by Escape. New technologies are told
// in the message log.

const int windowWidth = 720;
const int windowHeight = 460;
const int nodeWidth = 128;
const int nodeHeight = 22;
const int iconSize = 20;
const int graphTop = 60;
const float refreshSeconds = 0.5f;
const Color linkPaid(0xFF7CD67C);
const Color linkOpen(0xFF6C7C94);
const Color targetColour(0xFFFFD040);

GuiDraggable@ frame;
GuiScripted@ graph;
GuiButton@ closeButton;
GuiStaticText@ targetText;
GuiBar@ targetBar;
GuiButton@[] nodes;
GuiBar@[] bars;
GuiImage@[] icons;
GuiStaticText@[] levels;
array<const WebItemDesc@> techs;
float[] shownLevel;
float[] shownCost;
string[] nodeTexts;
bool[] shown;
string shownTarget = "?";
float sinceRefresh = refreshSeconds;
int minX = 0, minY = 0, stepX = 1, stepY = 1;

// The view of the web: the nodes' spread (the nodes keep their size) and the shift of the whole web within the
// graph. The web's own events change them; the window never sees a drag that starts in the web.
const float minZoom = 0.4f;
const float maxZoom = 2.5f;
const float zoomStep = 1.25f;
float zoom = 1.f;
int panX = 0, panY = 0;
bool panning = false;
pos2di panFrom;
pos2di[] corners; // each technology's node corner within the graph, as the view places it

// The links between shown technologies as the last refresh found them: the technologies at both ends, and whether
// the link is paid. Drawing only reads them and the corners, so a frame asks the web nothing and allocates nothing.
uint[] linkFrom;
uint[] linkTo;
bool[] linkDone;
uint linkCount = 0;
const Skinnable@ graphBackdrop; // looked up once: a look-up by name each frame would make its text each time

// Link lines under the nodes, moving with the window.
class WebLinks : ScriptedGuiHandler {
	void draw(GuiElement@ e) {
		GuiScripted@ self = e;
		if (self !is null)
			self.setAbsoluteClip();
		recti area = e.getAbsolutePosition();
		drawSkinnable(graphBackdrop, area);
		pos2di half(nodeWidth / 2, nodeHeight / 2);
		for (uint k = 0; k < linkCount; ++k)
			drawLine(area.UpperLeftCorner + corners[linkFrom[k]] + half, area.UpperLeftCorner + corners[linkTo[k]] + half,
				linkDone[k] ? linkPaid : linkOpen);
		clearDrawClip();
	}
	EventReturn onKeyEvent(GuiElement@ e, const KeyEvent& k) { return ER_Pass; }
	// A press on the web's bare ground holds it (a press on a technology is the technology's); while held, the
	// web follows the mouse. The web keeps the moves and the release of its own drag, even outside it.
	EventReturn onMouseEvent(GuiElement@ e, const MouseEvent& m) {
		switch (m.EventType) {
		case MET_LEFT_DOWN:
			panning = true;
			panFrom = pos2di(m.x, m.y);
			return ER_Absorb;
		case MET_MOVED:
			if (!panning)
				return ER_Pass;
			panWeb(m.x - panFrom.x, m.y - panFrom.y);
			panFrom = pos2di(m.x, m.y);
			return ER_Absorb;
		case MET_LEFT_UP:
			if (!panning)
				return ER_Pass;
			panning = false;
			return ER_Absorb;
		case MET_WHEEL:
			zoomWeb(pos2di(m.x, m.y) - e.getAbsolutePosition().UpperLeftCorner, m.wheel);
			return ER_Absorb;
		}
		return ER_Pass;
	}
	EventReturn onGUIEvent(GuiElement@ e, const GUIEvent& g) { return ER_Pass; }
}

void openResearch() {
	if (frame is null)
		build();
	frame.setVisible(true);
	frame.bringToFront();
	refresh();
	bindEscapeEvent("research", "closeResearch");
	markAll();
}

void closeResearch() {
	if (frame is null || !frame.isVisible())
		return;
	frame.setVisible(false);
	clearEscapeEvent("research");
	markUiRect("research", frame);
}

bool isResearchOpen() {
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
	hold(GuiStaticText(recti(pos2di(12, 4), dim2di(300, 18)), localize("#UI_RS_Title"), false, false, false, frame));
	// The window's own colour in a strip under the title.
	GuiBar@ accent = GuiBar(recti(pos2di(10, 25), dim2di(windowWidth - 20, 3)), frame);
	hold(accent);
	accent.set(Color(0xFF4CC8A0), Color(0xFF4CC8A0), true, 1);
	@closeButton = GuiButton(recti(pos2di(windowWidth - 30, 4), dim2di(20, 18)), "X", frame);
	closeButton.setToolTip(localize("#UI_RS_Close"));
	bindGuiCallback(closeButton, "onClose");
	@targetText = GuiStaticText(recti(pos2di(12, 32), dim2di(420, 18)), "", false, false, false, frame);
	@targetBar = GuiBar(recti(pos2di(440, 34), dim2di(windowWidth - 460, 12)), frame);
	targetBar.set(Color(0xFFFFD040), Color(0xFF18202C), true, 0);
	int graphWidth = windowWidth - 20, graphHeight = windowHeight - graphTop - 12;
	@graph = GuiScripted(recti(pos2di(10, graphTop), dim2di(graphWidth, graphHeight)), WebLinks(), frame);
	@graphBackdrop = getSkinnable("LightBackground");

	// Every technology gets a node at its place; only those the empire sees are shown.
	uint count = getWebItemDescCount();
	techs.resize(count);
	int maxX = 0, maxY = 0;
	for (uint i = 0; i < count; ++i) {
		@techs[i] = getWebItemDesc(i);
		pos2df place = techs[i].get_position();
		if (i == 0 || int(place.x) < minX) minX = int(place.x);
		if (i == 0 || int(place.y) < minY) minY = int(place.y);
		if (i == 0 || int(place.x) > maxX) maxX = int(place.x);
		if (i == 0 || int(place.y) > maxY) maxY = int(place.y);
	}
	stepX = (graphWidth - nodeWidth - 20) / max(1, maxX - minX);
	stepY = (graphHeight - nodeHeight - 34) / max(1, maxY - minY); // room for the bar and the level line
	nodes.resize(count);
	corners.resize(count);
	bars.resize(count);
	icons.resize(count);
	levels.resize(count);
	shownLevel.resize(count);
	shownCost.resize(count);
	nodeTexts.resize(count);
	shown.resize(count);
	for (uint i = 0; i < count; ++i) {
		pos2di corner = nodeCorner(i);
		corners[i] = corner;
		GuiImage@ icon = GuiImage(corner + pos2di(0, 1), techs[i].get_icon(), graph);
		icon.setSize(dim2di(iconSize, iconSize));
		icon.setScaleImage(true);
		icon.setVisible(false);
		@icons[i] = icon;
		GuiButton@ node = GuiButton(recti(corner + pos2di(iconSize + 2, 0), dim2di(nodeWidth - iconSize - 2, nodeHeight)),
			techs[i].get_name(), graph);
		node.setToolTip(techs[i].get_desc());
		node.setID(int(i));
		node.setVisible(false);
		bindGuiCallback(node, "onTech");
		@nodes[i] = node;
		GuiBar@ bar = GuiBar(recti(corner + pos2di(0, nodeHeight + 1), dim2di(nodeWidth, 5)), graph);
		bar.set(Color(0xFF5AAAE6), Color(0xFF18202C), true, 0);
		bar.setVisible(false);
		@bars[i] = bar;
		GuiStaticText@ info = GuiStaticText(recti(corner + pos2di(0, nodeHeight + 7), dim2di(nodeWidth, 16)), "", false, false, false, graph);
		info.setVisible(false);
		@levels[i] = info;
		shownLevel[i] = -1;
		shownCost[i] = -1;
		shown[i] = false;
	}
}

pos2di nodeCorner(uint i) {
	pos2df place = techs[i].get_position();
	return pos2di(10 + panX + int(float((int(place.x) - minX) * stepX) * zoom),
		10 + panY + int(float((int(place.y) - minY) * stepY) * zoom));
}

// Every node, bar, icon and level line where the view puts it now (the graph clips what falls outside).
void placeNodes() {
	for (uint i = 0; i < techs.length(); ++i) {
		pos2di corner = nodeCorner(i);
		corners[i] = corner;
		icons[i].setPosition(corner + pos2di(0, 1));
		nodes[i].setPosition(corner + pos2di(iconSize + 2, 0));
		bars[i].setPosition(corner + pos2di(0, nodeHeight + 1));
		levels[i].setPosition(corner + pos2di(0, nodeHeight + 7));
	}
	markAll();
}

void panWeb(int dx, int dy) {
	if (dx == 0 && dy == 0)
		return;
	panX += dx;
	panY += dy;
	placeNodes();
}

// One wheel step spreads the web by zoomStep or draws it together; the point of the web under the cursor (`at`,
// within the graph) stays under it.
void zoomWeb(const pos2di &in at, float steps) {
	float wanted = steps > 0 ? zoom * zoomStep : steps < 0 ? zoom / zoomStep : zoom;
	wanted = clamp(wanted, minZoom, maxZoom);
	if (wanted == zoom)
		return;
	float ratio = wanted / zoom;
	panX = int(float(at.x - 10) - float(at.x - 10 - panX) * ratio);
	panY = int(float(at.y - 10) - float(at.y - 10 - panY) * ratio);
	zoom = wanted;
	placeNodes();
}

void markAll() {
	markUiRect("research", frame);
	markUiRect("research.close", closeButton);
	for (uint i = 0; i < nodes.length(); ++i)
		markUiRect("research.tech:" + techs[i].get_id(), nodes[i]);
}

// Levels, costs and bars of the technologies, the links between them, and the target. A node's text is made again
// only when its level or cost changed; the bars only move.
void refresh() {
	if (frame is null || !frame.isVisible())
		return;
	ResearchWeb web;
	web.prepare(getActiveEmpire());
	bool layoutChanged = false;
	for (uint i = 0; i < techs.length(); ++i) {
		const WebItem@ item = web.getItem(techs[i]);
		bool visible = item !is null;
		if (visible != shown[i]) {
			shown[i] = visible;
			nodes[i].setVisible(visible);
			bars[i].setVisible(visible);
			icons[i].setVisible(visible);
			levels[i].setVisible(visible);
			layoutChanged = true;
		}
		if (!visible)
			continue;
		float level = 0, progress = 0, cost = 0, maxLevel = 0;
		item.getLevels(level, progress, cost, maxLevel);
		bars[i].setPct(cost > 0 ? clamp(progress / cost, 0.f, 1.f) : 1.f);
		if (level != shownLevel[i] || cost != shownCost[i]) {
			shownLevel[i] = level;
			shownCost[i] = cost;
			nodeTexts[i] = localize("#UI_RS_Level") + " " + int(level) + "  " + localize("#UI_RS_Cost") + " " + standardize(cost);
			levels[i].setText(nodeTexts[i]);
		}
	}
	gatherLinks(web);
	int link = -1;
	const WebItem@ target = web.getActiveTech(link);
	string targetId = target is null ? "" : target.get_descriptor().get_id();
	if (targetId != shownTarget) {
		shownTarget = targetId;
		if (target is null)
			targetText.setText(localize("#UI_RS_NoTarget"));
		else
			targetText.setText(localize("#UI_RS_Target") + ": " + target.get_descriptor().get_name());
		for (uint i = 0; i < techs.length(); ++i)
			nodes[i].setPressed(techs[i].get_id() == targetId);
	}
	if (target !is null) {
		float level = 0, progress = 0, cost = 0, maxLevel = 0;
		target.getLevels(level, progress, cost, maxLevel);
		targetBar.setPct(cost > 0 ? clamp(progress / cost, 0.f, 1.f) : 1.f);
	} else {
		targetBar.setPct(0);
	}
	if (layoutChanged)
		markAll();
}

// A line from each shown technology to each shown technology a link of it leads to, green once paid.
void gatherLinks(ResearchWeb& web) {
	linkCount = 0;
	for (uint i = 0; i < techs.length(); ++i) {
		if (!shown[i])
			continue;
		const WebItem@ item = web.getItem(techs[i]);
		if (item is null)
			continue;
		for (uint l = 0; l < techs[i].get_linkCount(); ++l) {
			const WebItem@ end = item.getPossibleLinkEnd(l);
			if (end is null)
				continue;
			int other = indexOf(end.get_descriptor());
			if (other < 0 || !shown[uint(other)])
				continue;
			float paid = 0, cost = 0;
			item.getLinkLevels(l, paid, cost);
			if (linkCount == linkFrom.length()) {
				linkFrom.resize(linkCount + 1);
				linkTo.resize(linkCount + 1);
				linkDone.resize(linkCount + 1);
			}
			linkFrom[linkCount] = i;
			linkTo[linkCount] = uint(other);
			linkDone[linkCount] = cost > 0 && paid >= cost;
			++linkCount;
		}
	}
}

int indexOf(const WebItemDesc@ desc) {
	for (uint i = 0; i < techs.length(); ++i)
		if (techs[i] is desc)
			return int(i);
	return -1;
}

// Makes the technology the target; the web answers with what it took (a network client's request goes to the host).
bool chooseTarget(const string &in id) {
	ResearchWeb web;
	web.prepare(getActiveEmpire());
	if (!web.isTechVisible(id))
		return false;
	web.setActiveTech(id);
	sinceRefresh = refreshSeconds; // the next tick shows it
	return true;
}

bool onTech(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	int index = e.Caller.getID();
	if (index >= 0 && uint(index) < techs.length())
		chooseTarget(techs[index].get_id());
	return true;
}

bool onClose(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	closeResearch();
	return true;
}

void tick(float seconds) {
	if (frame is null || !frame.isVisible())
		return;
	sinceRefresh += seconds;
	if (sinceRefresh < refreshSeconds)
		return;
	sinceRefresh = 0;
	refresh();
}

// The research step itself writes each finished level or link to the log; the window follows it.
void onTechDone(const WebItem@ item, int level) {
	refresh();
}

// A technology the empire sees for the first time: told in the log, under research.
void onTechUnlocked(const WebItem@ item) {
	announceTech(item);
	refresh();
}

void announceTech(const WebItem@ item) {
	Empire@ emp = getActiveEmpire();
	if (item !is null && emp !is null)
		emp.postMessage(localize("#UI_RS_Unlocked") + item.get_descriptor().get_name(), "research", 0);
}

// What the window shows as the target, and a technology's node text.
string shownTargetText() {
	return targetText is null ? "" : targetText.getText();
}

string shownTechText(const string &in id) {
	for (uint i = 0; i < techs.length(); ++i)
		if (techs[i].get_id() == id)
			return shown[i] ? nodeTexts[i] : "";
	return "";
}

void deinit() {
	held.resize(0);
	nodes.resize(0);
	corners.resize(0);
	bars.resize(0);
	icons.resize(0);
	levels.resize(0);
	techs.resize(0);
	@graph = null;
	@graphBackdrop = null;
	linkCount = 0;
	linkFrom.resize(0);
	linkTo.resize(0);
	linkDone.resize(0);
	@closeButton = null;
	@targetText = null;
	@targetBar = null;
	if (frame !is null)
		frame.remove();
	@frame = null;
}
