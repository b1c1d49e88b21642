// The selection panel at the bottom of the screen: for one object its name, owner, health or population and its
// orders; for a group the number of objects of each design. It is laid out again when the selection changes and
// its figures are read again once a second, the text set only when it differs.

const int panelWidth = 300;
const int panelHeight = 112;
const float refreshSeconds = 1;
const uint shownOrders = 4;

#include "/../scripts/client/text_lists.as"
#include "/../scripts/client/backdrops.as"

GuiElement@ panel;
GuiStaticText@ titleText;
GuiStaticText@ bodyText;
uint shownSelection = 0;
float sinceRefresh = refreshSeconds;
string shownTitle;
string shownBody;

void init() {
	pos2di at((getScreenWidth() - panelWidth) / 2, getScreenHeight() - panelHeight - 6);
	@panel = makeBackdrop("LightBackground", recti(at, dim2di(panelWidth, panelHeight)), null);
	@titleText = GuiStaticText(recti(pos2di(8, 6), dim2di(panelWidth - 16, 18)), "", false, false, false, panel);
	@bodyText = GuiStaticText(recti(pos2di(8, 26), dim2di(panelWidth - 16, panelHeight - 32)), "", false, true, false, panel);
	panel.setVisible(false);
	markPanel();
}

void markPanel() {
	markUiRect("selection", panel);
	markUiRect("selection.name", titleText);
}

void tick(float seconds) {
	if (panel is null)
		return;
	sinceRefresh += seconds;
	uint id = getSelectionId();
	if (id == shownSelection && sinceRefresh < refreshSeconds)
		return;
	bool changed = id != shownSelection;
	shownSelection = id;
	sinceRefresh = 0;
	refresh(changed);
}

void refresh(bool selectionChanged) {
	uint count = getSelectedObjectCount();
	if (count == 0) {
		if (panel.isVisible()) {
			panel.setVisible(false);
			markPanel();
		}
		return;
	}
	string title, body;
	if (count == 1)
		describeOne(getSelectedObject(0), title, body);
	else
		describeGroup(count, title, body);
	if (title != shownTitle) {
		shownTitle = title;
		titleText.setText(title);
	}
	if (body != shownBody) {
		shownBody = body;
		bodyText.setText(body);
	}
	if (!panel.isVisible()) {
		panel.setVisible(true);
		markPanel();
	}
	else if (selectionChanged)
		markPanel();
	if (selectionChanged)
		print("Selection panel: " + title);
}

void describeOne(Object@ obj, string &out title, string &out body) {
	if (obj is null) {
		title = "";
		body = "";
		return;
	}
	title = obj.getName();
	const Empire@ owner = obj.getOwner();
	body = (owner !is null && owner.isValid()) ? owner.getName() : localize("#UI_Unowned");
	Planet@ planet = obj.toPlanet();
	if (planet !is null)
		body += "\n" + localize("#UI_Population") + ": " + standardize(planet.getPopulation()) + " / "
			+ standardize(planet.getMaxPopulation());
	float damage = 0, most = 0, required = 0, cargo = 0;
	if (obj.getStateVals("Damage", damage, most, required, cargo) && most > 0) {
		float left = 1 - damage / most;
		body += "\n" + localize("#UI_Health") + ": " + int((left < 0 ? 0 : left) * 100 + 0.5f) + "%";
	}
	if (owner !is getActiveEmpire())
		return;
	OrderList orders;
	if (!orders.prepare(obj))
		return;
	uint count = orders.getOrderCount();
	if (count == 0)
		body += "\n" + localize("#UI_NoOrders");
	for (uint i = 0; i < count && i < shownOrders; ++i) {
		Order@ order = orders.getOrder(i);
		if (order !is null)
			body += "\n- " + order.getName();
	}
	if (count > shownOrders)
		body += "\n- ... (" + count + ")";
	orders.prepare(null);
}

// "N selected", then one line per design (or kind) with its count, in order of first appearance.
void describeGroup(uint count, string &out title, string &out body) {
	title = count + " " + localize("#UI_Selected");
	string[] names;
	uint[] counts;
	for (uint i = 0; i < count; ++i) {
		Object@ obj = getSelectedObject(i);
		if (obj is null)
			continue;
		string name = groupName(obj);
		int at = findText(names, name);
		if (at < 0) {
			pushText(names, name);
			counts.resize(names.length());
			counts[names.length() - 1] = 1;
		}
		else
			++counts[at];
	}
	body = "";
	for (uint i = 0; i < names.length(); ++i)
		body += (i == 0 ? "" : "\n") + counts[i] + " x " + names[i];
}

string groupName(Object@ obj) {
	HulledObj@ hulled = obj.toHulledObj();
	if (hulled !is null) {
		const HullLayout@ design = hulled.getHull();
		if (design !is null)
			return design.getName();
	}
	if (obj.toPlanet() !is null)
		return localize("#UI_KindPlanet");
	if (obj.toSystem() !is null)
		return localize("#UI_KindSystem");
	if (obj.toStar() !is null)
		return localize("#UI_KindStar");
	return localize("#UI_KindOther");
}

void deinit() {
	@titleText = null;
	@bodyText = null;
	if (panel !is null)
		panel.remove();
	@panel = null;
}
