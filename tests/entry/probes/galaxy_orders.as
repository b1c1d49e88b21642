// Drives the galaxy's hooks and windows: the orders the right-click menu offers for a table of selections and
// targets, a chosen order read back from the ship's orders, and the tooltip, the selection panel, the menu of
// orders and the escape menu opened and closed over every kind of object.
import void fitOrdersFor(Object@[]& chosen, Object@ target, string[]& keys) from "gui";
import void giveOrderTo(Object@[]& chosen, const string &in key, Object@ target, bool queue, bool force) from "gui";
import void openOrderMenu(Object@ target, pos2di at) from "gui";
import void closeOrderMenu() from "gui";
import void OnMouseOverContext(Object@ obj, pos2di at) from "gui";
import void onTriggerEscapeMenu() from "gui";

int step = 0;
Object@ home;
Object@ freePlanet;
Object@ star;
Object@ system;
Object@ shipA;
Object@ shipB;
Object@[] kinds;

void find() {
	const Empire@ player = getActiveEmpire();
	SysObjList objects;
	for (uint s = 0; s < getSystemCount(); ++s) {
		objects.prepare(getSystem(s));
		for (uint i = 0; i < objects.childCount; ++i) {
			Object@ obj = objects.getChild(i);
			if (obj is null)
				continue;
			if (obj.toPlanet() !is null && obj.getOwner() is player && home is null) {
				@home = obj;
				@system = obj.getCurrentSystem();
			}
			if (obj.toHulledObj() !is null && obj.getOwner() is player && obj.canMoveSelf()) {
				if (shipA is null)
					@shipA = obj;
				else if (shipB is null)
					@shipB = obj;
			}
		}
	}
	// A planet and the star of the home system, nobody's.
	objects.prepare(system is null ? null : system.toSystem());
	for (uint i = 0; i < objects.childCount; ++i) {
		Object@ obj = objects.getChild(i);
		if (obj is null)
			continue;
		const Empire@ owner = obj.getOwner();
		if (obj.toPlanet() !is null && (owner is null || !owner.isValid()) && freePlanet is null)
			@freePlanet = obj;
		if (obj.toStar() !is null && star is null)
			@star = obj;
	}
	objects.prepare(null);
}

string yes(bool value) {
	return value ? "true" : "false";
}

string offered(Object@ target) {
	string[] keys;
	fitOrdersFor(chosen, target, keys);
	string text;
	for (uint i = 0; i < keys.length(); ++i)
		text += (i == 0 ? "" : ",") + keys[i];
	return text;
}

Object@[] chosen;

// The selection the orders are for, and the same in the galaxy's selection.
void select(Object@ a, Object@ b) {
	chosen.resize(0);
	if (a !is null) {
		chosen.resize(1);
		@chosen[0] = a;
	}
	if (b !is null) {
		chosen.resize(chosen.length() + 1);
		@chosen[chosen.length() - 1] = b;
	}
	selectObject(null);
	if (a !is null)
		addSelectedObject(a);
	if (b !is null)
		addSelectedObject(b);
}

void tick(float time) {
	if (step < 0)
		return;
	if (step == 0) {
		if (getActiveEmpire() is null || getSystemCount() == 0)
			return;
		find();
		if (home is null || shipA is null || system is null)
			return;
		print("probe: found free planet " + yes(freePlanet !is null) + ", star " + yes(star !is null) + ", ships "
			+ (shipB !is null ? 2 : 1));
		step = 1;
		return;
	}
	if (step == 1) {
		select(shipA, null);
		print("probe: ship on free planet: " + offered(freePlanet));
		print("probe: ship on home: " + offered(home));
		print("probe: ship on system: " + offered(system));
		print("probe: ship on star: " + offered(star));
		select(home, null);
		print("probe: home on free planet: " + offered(freePlanet));
		select(shipA, shipB);
		print("probe: two ships on home: " + offered(home));
		select(null, null);
		print("probe: nothing on home: " + offered(home));
		step = 2;
		return;
	}
	if (step == 2) {
		select(shipA, null);
		giveOrderTo(chosen, "move", freePlanet, false, false);
		OrderList orders;
		orders.prepare(shipA);
		bool goto = false;
		for (uint i = 0; i < orders.getOrderCount(); ++i)
			goto = goto || (!orders.getOrder(i).isAutomation() && orders.getOrder(i).getType() == OrdT_Goto);
		print("probe: move gives a goto order " + yes(goto));
		giveOrderTo(chosen, "clear_orders", freePlanet, false, true);
		print("probe: cleared to " + orders.getOrderCount());
		orders.prepare(null);
		step = 3;
		return;
	}
	// The windows over each kind: opened on one frame, closed on the next.
	if (step == 3) {
		kinds.resize(0);
		Object@[] all = {home, freePlanet, star, system, shipA};
		for (uint i = 0; i < all.length(); ++i)
			if (all[i] !is null) {
				kinds.resize(kinds.length() + 1);
				@kinds[kinds.length() - 1] = all[i];
			}
		step = 4;
		return;
	}
	uint at = uint(step - 4) / 2;
	if (at >= kinds.length()) {
		print("probe: windows shown for " + kinds.length() + " kinds");
		print("probe: done");
		step = -1000;
		return;
	}
	Object@ obj = kinds[at];
	if (step % 2 == 0) {
		select(obj, null);
		OnMouseOverContext(obj, pos2di(200, 200));
		openOrderMenu(obj, pos2di(300, 300));
		onTriggerEscapeMenu();
	}
	else {
		OnMouseOverContext(null, pos2di(0, 0));
		closeOrderMenu();
		onTriggerEscapeMenu();
		selectObject(null);
	}
	++step;
}
