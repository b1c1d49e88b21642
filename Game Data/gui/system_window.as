// The system window, on the right below the stores and clear of the wide middle rows where the galaxy is dragged
// over: a map of the played empire's home system that the player can minimise to the bottom row, close (also with
// Escape) and open again (F6), and a compass under it that the module draws itself.

const int windowWidth = 260;
const int windowHeight = 316;
const int mapSize = 240;
const float updateSeconds = 0.5f;
const Color needleNorth(0xFFE03C3C);
const Color needleSouth(0xFF3CA0E0);
const Color compassRing(0xFFE0E0E0);

GuiWindow@ window;
GuiMiniView@ map;
GuiScripted@ compass;
const Skinnable@ compassBackdrop; // looked up once: a look-up by name each frame would make its text each time
float sinceUpdate = updateSeconds;
bool placesTold = false;
bool escapeBound = false;

// A rose over a skin background: north to the top of the map (the map's x runs right to left).
class Compass : ScriptedGuiHandler {
	void draw(GuiElement@ e) {
		GuiScripted@ self = e;
		if (self !is null)
			self.setAbsoluteClip();
		recti area = e.getAbsolutePosition();
		drawSkinnable(compassBackdrop, area);
		pos2di c((area.UpperLeftCorner.x + area.LowerRightCorner.x) / 2, (area.UpperLeftCorner.y + area.LowerRightCorner.y) / 2);
		int r = (area.LowerRightCorner.x - area.UpperLeftCorner.x) / 2 - 4;
		drawRect(recti(pos2di(c.x - 2, c.y - r), dim2di(5, r)), needleNorth);
		drawRect(recti(pos2di(c.x - 2, c.y), dim2di(5, r)), needleSouth);
		drawLine(pos2di(c.x - r, c.y), pos2di(c.x + r, c.y), compassRing);
		drawRectOutline(recti(pos2di(c.x - r, c.y - r), dim2di(2 * r, 2 * r)), compassRing);
		clearDrawClip();
	}
	EventReturn onKeyEvent(GuiElement@ e, const KeyEvent& k) { return ER_Pass; }
	EventReturn onMouseEvent(GuiElement@ e, const MouseEvent& m) { return ER_Pass; }
	EventReturn onGUIEvent(GuiElement@ e, const GUIEvent& g) { return ER_Pass; }
}

void init() {
	pos2di at(getScreenWidth() - windowWidth - 20, 260);
	@window = GuiWindow(recti(at, dim2di(windowWidth, windowHeight)), "Home system", WM_Close | WM_Minimize, null);
	@map = GuiMiniView(recti(pos2di(10, 26), dim2di(mapSize, mapSize)), window);
	@compassBackdrop = getSkinnable("LightBackground");
	@compass = GuiScripted(recti(pos2di(10, 270), dim2di(40, 40)), Compass(), window);
	bindEscapeEvent(window);
	escapeBound = true;
}

// Its close button and Escape only hide it: it comes back where it was.
void openSystemWindow() {
	if (window is null)
		return;
	window.setVisible(true);
	window.bringToFront();
	if (!escapeBound)
		bindEscapeEvent(window);
	escapeBound = true;
	sinceUpdate = updateSeconds;
}

void closeSystemWindow() {
	if (window is null)
		return;
	window.setVisible(false);
	forgetEscape();
}

bool isSystemWindowOpen() {
	return window !is null && window.isVisible();
}

void forgetEscape() {
	if (escapeBound)
		clearEscapeEvent(window);
	escapeBound = false;
}

// The system of the played empire's first planet.
System@ homeSystem() {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return null;
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		System@ system = getSystem(s);
		objects.prepare(system);
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ object = objects.getChild(i);
			if (object !is null && object.getOwner() is player && object.toPlanet() !is null) {
				objects.prepare(null);
				return system;
			}
		}
	}
	objects.prepare(null);
	return null;
}

// Where the map draws the home system's planets, for whoever watches the log.
void tellPlaces(System@ system) {
	recti area = map.getAbsolutePosition();
	pos2di c((area.UpperLeftCorner.x + area.LowerRightCorner.x) / 2, (area.UpperLeftCorner.y + area.LowerRightCorner.y) / 2);
	const Object@ shown = system;
	float scale = float(mapSize) / (2 * shown.radius);
	SysObjList objects;
	objects.prepare(system);
	for (uint i = 0; i < objects.childCount; ++i) {
		Object@ object = objects.getChild(i);
		if (object is null || object.toPlanet() is null)
			continue;
		vector p = object.position;
		print("System window: planet at " + int(c.x - p.x * scale) + "," + int(c.y + p.z * scale));
	}
	objects.prepare(null);
}

void tick(float seconds) {
	if (window !is null && !window.isVisible()) {
		forgetEscape(); // closed by its own button or by Escape
		return;
	}
	sinceUpdate += seconds;
	if (map is null || sinceUpdate < updateSeconds)
		return;
	sinceUpdate = 0;
	if (map.getSystem() is null) {
		System@ home = homeSystem();
		if (home is null)
			return;
		map.setSystem(home);
	}
	map.update();
	if (!placesTold) {
		placesTold = true;
		tellPlaces(map.getSystem());
	}
}

void deinit() {
	forgetEscape();
	@compass = null;
	@map = null;
	if (window !is null)
		window.remove();
	@window = null;
}
