// The "how many" window of the right-click menu's multi-build choices, which the planet window's exports open: it
// builds that many ships on an object or over the played empire's planets in a system, or that many structures on
// a planet. Also the lookup of the played empire's current designs by name.

// The kinds of multi-build, as the planet window passes them.
const int MK_At = 0;
const int MK_InSystem = 1;
const int MK_Structure = 2;
const uint maxCount = 999;

const HullLayout@ findDesign(const string &in name) {
	const Empire@ player = getActiveEmpire();
	for (uint i = 0; i < player.getShipLayoutCnt(); ++i) {
		const HullLayout@ layout = player.getShipLayout(i);
		if (layout !is null && !layout.get_obsolete() && layout.getName() == name)
			return layout;
	}
	return null;
}



GuiWindow@ multiWindow;
GuiStaticText@ multiText;
GuiEditBox@ multiCount;
GuiButton@ multiOk;
int multiKind = MK_At;
Object@ multiTarget;
string multiName;

// Ships and structures are built only on the played empire's own objects; a system takes them on its planets.
void askCount(int kind, Object@ target, const string &in name) {
	if (kind != MK_InSystem && target.getOwner() !is getActiveEmpire()) {
		print("Planet window: " + target.getName() + " is not ours to build on");
		return;
	}
	if (multiWindow is null) {
		pos2di at(getScreenWidth() / 2 - 130, getScreenHeight() / 2 - 60);
		@multiWindow = GuiWindow(recti(at, dim2di(260, 110)), localize("#UI_PW_HowMany"), WM_Close, null);
		@multiText = GuiStaticText(recti(pos2di(10, 28), dim2di(240, 36)), null, true, false, false, multiWindow);
		@multiCount = GuiEditBox(recti(pos2di(10, 72), dim2di(80, 24)), "1", true, multiWindow);
		bindGuiCallback(multiCount, "onMultiCount");
		@multiOk = GuiButton(getSkinnable("Button"), recti(pos2di(170, 72), dim2di(80, 24)), localize("#UI_PW_Build"),
			multiWindow);
		bindGuiCallback(multiOk, "onMultiOk");
	}
	multiKind = kind;
	@multiTarget = target;
	multiName = name;
	multiText.setText(name + " - " + target.getName());
	multiWindow.setVisible(true);
	multiWindow.bringToFront();
	multiCount.focus();
	clearEscapeEvent(multiWindow);
	bindEscapeEvent(multiWindow);
	markUiRect("planet_window.multi", multiWindow);
	markUiRect("planet_window.multi.count", multiCount);
	markUiRect("planet_window.multi.ok", multiOk);
}

bool onMultiCount(const GUIEvent@ e) {
	if (e.EventType != GEVT_EditBox_Enter_Pressed)
		return false;
	multiBuild();
	return true;
}

bool onMultiOk(const GUIEvent@ e) {
	if (e.EventType != GEVT_Clicked)
		return false;
	multiBuild();
	return true;
}

void setMultiCount(uint count) {
	multiCount.setText("" + count);
}

void multiBuild() {
	int asked = s_to_i(multiCount.getText());
	uint count = asked < 1 ? uint(1) : uint(min(asked, int(maxCount)));
	if (multiTarget !is null && multiTarget.isValid()) {
		if (multiKind == MK_Structure) {
			Planet@ planet = multiTarget;
			const subSystemDef@ def = getSubSystemDefByName(multiName);
			if (planet !is null && def !is null)
				planet.buildStructure(def, count);
		} else {
			const HullLayout@ layout = findDesign(multiName);
			if (layout !is null && multiKind == MK_At)
				multiTarget.makeShip(layout, count);
			else if (layout !is null)
				spreadOverSystem(multiTarget, layout, count);
		}
		print("Planet window: multi-build " + count + " " + multiName);
	}
	multiWindow.setVisible(false);
	clearEscapeEvent(multiWindow);
	@multiTarget = null;
}

// Each ship goes to the played empire's planet in the system with the most structures for the length of its queue
// (structures / (queue + 1)); planets without structures build nothing.
void spreadOverSystem(Object@ target, const HullLayout@ layout, uint count) {
	System@ system = target;
	if (system is null)
		return;
	const Empire@ player = getActiveEmpire();
	Object@[] planets;
	float[] structures;
	float[] queued;
	SysObjList objects;
	objects.prepare(system);
	for (uint i = 0; i < objects.childCount; ++i) {
		Object@ child = objects.getChild(i);
		Planet@ planet = child;
		if (planet is null || child.getOwner() !is player || planet.getStructureCount() == 0)
			continue;
		uint at = planets.length();
		planets.resize(at + 1);
		@planets[at] = child;
		structures.resize(at + 1);
		structures[at] = float(planet.getStructureCount());
		queued.resize(at + 1);
		queued[at] = float(child.getConstructionQueueSize());
	}
	objects.prepare(null);
	if (planets.length() == 0)
		return;
	uint[] shares(planets.length(), 0);
	for (uint n = 0; n < count; ++n) {
		uint best = 0;
		for (uint i = 1; i < planets.length(); ++i)
			if (structures[i] / (queued[i] + 1) > structures[best] / (queued[best] + 1))
				best = i;
		shares[best] += 1;
		queued[best] += 1;
	}
	for (uint i = 0; i < planets.length(); ++i)
		if (shares[i] > 0)
			planets[i].makeShip(layout, shares[i]);
}

void closeBuildCount() {
	@multiTarget = null;
	if (multiWindow is null)
		return;
	clearEscapeEvent(multiWindow);
	multiWindow.remove();
	@multiWindow = null;
}
