// The default interface: a draggable stores window in the skin's titled dialog frame. A scrolling panel holds
// one bar per stored resource of the player's empire, each filled in proportion to the largest store, with the
// resource's name and amount written over it.

const string[] resourceNames = {"Metals", "Electronics", "AdvParts", "Food", "Fuel", "Ammo"};
const string[] shownNames = {"Metals", "Electronics", "Advanced parts", "Food", "Fuel", "Ammunition"};
const int rowHeight = 22;

GuiDraggable@ frame;
GuiSkinnable@ backdrop;
GuiPanel@ panel;
GuiBar@[] bars;
GuiExtText@[] labels;
float sinceUpdate = 1;

void init() {
	int width = 260, height = 150;
	int left = getScreenWidth() - width - 20;
	@frame = GuiDraggable(getSkinnable("TitledDialog"), recti(pos2di(left, 60), dim2di(width, height)), true, null);
	// The title bar (24 pixels) and the frame's rim stay clear; the panel scrolls inside the backdrop.
	@backdrop = GuiSkinnable(getSkinnable("LightBackground"), recti(pos2di(10, 32), dim2di(width - 20, height - 42)), frame);
	@panel = GuiPanel(recti(pos2di(4, 4), dim2di(width - 28, height - 50)), false, SBM_Auto, SBM_Invisible, backdrop);
	bars.resize(resourceNames.length());
	labels.resize(resourceNames.length());
	for (uint i = 0; i < resourceNames.length(); ++i) {
		recti row(pos2di(4, 4 + int(i) * rowHeight), dim2di(width - 60, rowHeight - 6));
		GuiBar@ bar = GuiBar(row, panel);
		bar.set(Color(255, 90, 170, 230), Color(255, 24, 32, 44), true, 0);
		@bars[i] = bar;
		// The name and amount over the bar, added after it so that it draws on top.
		GuiExtText@ label = GuiExtText(recti(pos2di(8, 4 + int(i) * rowHeight), dim2di(width - 68, rowHeight - 6)), panel);
		label.setShadow(Color(0xa0000000));
		label.setText(shownNames[i]);
		@labels[i] = label;
	}
	panel.fitChildren();
}

// What the player's objects hold of each resource, summed over every system's objects.
void sumStores(const Empire@ player, double[]& stored) {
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
					stored[r] += value;
			}
		}
	}
	objects.prepare(null); // lets go of the last system
}

void tick(float seconds) {
	sinceUpdate += seconds;
	if (sinceUpdate < 0.5f || frame is null)
		return;
	sinceUpdate = 0;
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return;
	double[] stored(resourceNames.length(), 0);
	sumStores(player, stored);
	double largest = 1;
	for (uint r = 0; r < stored.length(); ++r)
		if (stored[r] > largest)
			largest = stored[r];
	for (uint r = 0; r < bars.length(); ++r) {
		bars[r].setPct(float(stored[r] / largest));
		labels[r].setText(shownNames[r] + ": " + standardize(float(stored[r])));
	}
}

void deinit() {
	bars.resize(0);
	labels.resize(0);
	@panel = null;
	@backdrop = null;
	if (frame !is null)
		frame.remove();
	@frame = null;
}
