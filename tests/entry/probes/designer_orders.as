// The designer's default orders: a scout opened shows its parts' orders, one switched off is left out of the design
// saved, the design opened again shows it off, and switched on again the revision takes its parts' orders again.
import void openDesigner() from "designer";
import void closeDesigner() from "designer";
import void setDesignName(const string &in) from "designer";
import bool saveDesign() from "designer";
import bool openDesignNamed(const string &in) from "designer";
import string shownDefaultOrders() from "designer";
import bool toggleDefaultOrder(const string &in) from "designer";

uint step = 0;

const HullLayout@ designNamed(const string &in name) {
	Empire@ emp = getActiveEmpire();
	for (uint i = 0; i < emp.getShipLayoutCnt(); ++i) {
		const HullLayout@ layout = emp.getShipLayout(i);
		if (layout.getName() == name && layout.get_supercededBy() is null)
			return layout;
	}
	return null;
}

string kindsOf(const HullLayout@ layout) {
	if (layout is null)
		return "no design";
	string kinds;
	for (uint i = 0; i < layout.getOrderCount(); ++i) {
		OrderType type = layout.getOrder(i).get_type();
		kinds += (i == 0 ? "" : ",") + (type == OrdT_AutoExplore ? "explore" : (type == OrdT_AutoDock ? "dock" : "other"));
	}
	return kinds;
}

// The text the designer shows for the scout's docking order.
string dockText() {
	const HullLayout@ scout = designNamed("Scout");
	for (uint i = 0; scout !is null && i < scout.getOrderCount(); ++i)
		if (scout.getOrder(i).get_type() == OrdT_AutoDock)
			return scout.getOrder(i).toString();
	return "";
}

void tell(const string &in what) {
	print("probe: " + what);
}

string yes(bool b) {
	return b ? "true" : "false";
}

void tick(float time) {
	if (getActiveEmpire() is null || getActiveEmpire().getSubSysDataCnt() == 0)
		return;
	switch (step++) {
	case 0:
		openDesigner();
		tell("opened scout " + yes(openDesignNamed("Scout")));
		tell("scout [" + shownDefaultOrders() + "]");
		tell("toggled " + yes(toggleDefaultOrder(dockText())));
		tell("toggled unknown " + yes(toggleDefaultOrder("Nothing")));
		tell("after toggling [" + shownDefaultOrders() + "]");
		setDesignName("Quiet Scout");
		tell("saved " + yes(saveDesign()));
		break;
	case 1:
		tell("saved orders " + kindsOf(designNamed("Quiet Scout")));
		tell("opened quiet " + yes(openDesignNamed("Quiet Scout")));
		tell("quiet [" + shownDefaultOrders() + "]");
		toggleDefaultOrder(dockText());
		tell("revised " + yes(saveDesign()));
		break;
	case 2:
		tell("revision orders " + kindsOf(designNamed("Quiet Scout")));
		tell("scout orders " + kindsOf(designNamed("Scout")));
		closeDesigner();
		tell("done");
		break;
	}
}
