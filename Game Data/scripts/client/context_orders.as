// The orders a right click offers for the selection and the clicked object, and giving the chosen one to every
// selected object it fits. Keys name the orders; "use_tool:<tool>" names one tool of the selected ships.

#include "/text_lists.as"

const string[] orderKeys = {"move", "go_to_system", "attack", "guard", "dock", "colonise", "use_tool", "rally",
	"park", "form_fleet", "clear_orders"};
const string colonyTool = "Colonizer";
string[] orderTexts;
string useToolText;

void loadOrderTexts() {
	orderTexts.resize(orderKeys.length());
	for (uint i = 0; i < orderKeys.length(); ++i)
		orderTexts[i] = localize("#UI_Order_" + orderKeys[i]);
	useToolText = localize("#UI_Order_use_tool");
}

string orderLabel(const string &in key) {
	if (key.length() > 9 && key.substr(0, 9) == "use_tool:") {
		string tool = key.substr(9, key.length() - 9);
		string named = "#TL_" + tool;
		return useToolText + ": " + (checkLocalize(named) ? localize(named) : tool);
	}
	for (uint i = 0; i < orderKeys.length() && i < orderTexts.length(); ++i)
		if (orderKeys[i] == key)
			return orderTexts[i];
	return key;
}

// The selected objects of the player, in selection order.
void ownSelection(Object@[]& chosen) {
	chosen.resize(0);
	const Empire@ player = getActiveEmpire();
	uint count = getSelectedObjectCount();
	for (uint i = 0; i < count; ++i) {
		Object@ obj = getSelectedObject(i);
		if (obj !is null && obj.isValid() && obj.getOwner() is player)
		{
			uint at = chosen.length();
			chosen.resize(at + 1);
			@chosen[at] = obj;
		}
	}
}

bool isMover(Object@ obj) {
	return obj.toHulledObj() !is null && obj.canMoveSelf();
}

// The system the object is (itself when it is one).
System@ systemOf(Object@ obj) {
	System@ system = obj.toSystem();
	if (system !is null)
		return system;
	return obj.getCurrentSystem();
}

// The tools (by the "Tool:<name>" tags of their parts) of a ship that it may use on the target now.
void toolsFor(Object@ obj, Object@ target, string[]& tools) {
	HulledObj@ ship = obj.toHulledObj();
	if (ship is null || obj is target)
		return;
	const HullLayout@ design = ship.getHull();
	if (design is null)
		return;
	for (uint s = 0; s < design.getSubSysCnt(); ++s) {
		const subSystem@ part = design.getSubSys(s);
		const subSystemDef@ def = part is null ? null : part.get_type();
		if (def is null)
			continue;
		for (uint t = 0; t < def.getTagCount(); ++t) {
			string tag = def.getTag(t);
			if (tag.length() <= 5 || tag.substr(0, 5) != "Tool:")
				continue;
			string tool = tag.substr(5, tag.length() - 5);
			if (findText(tools, tool) < 0 && ship.canUseToolOn(tool, target))
				pushText(tools, tool);
		}
	}
}

// Whether one selected object takes the order on the target.
bool orderFits(const string &in key, Object@ obj, Object@ target) {
	const Empire@ player = getActiveEmpire();
	const Empire@ owner = target.getOwner();
	bool ownTarget = owner is player;
	if (key == "move")
		return isMover(obj) && obj !is target && target.toSystem() is null;
	if (key == "go_to_system")
		return isMover(obj) && systemOf(target) !is null;
	if (key == "attack") {
		HulledObj@ ship = obj.toHulledObj();
		return ship !is null && ship.isMilitary() && owner !is null && owner.isValid() && player !is null
			&& player.isEnemy(owner) && (target.toPlanet() !is null || target.toHulledObj() !is null);
	}
	if (key == "guard")
		return isMover(obj) && obj !is target && ownTarget
			&& (target.toPlanet() !is null || target.toHulledObj() !is null);
	if (key == "dock") {
		if (!isMover(obj) || obj is target || !ownTarget || target.toHulledObj() is null)
			return false;
		float used = 0, room = 0;
		target.getShipBayVals(used, room);
		return room > 0;
	}
	if (key == "colonise") {
		HulledObj@ ship = obj.toHulledObj();
		return ship !is null && target.toPlanet() !is null && ship.canUseToolOn(colonyTool, target);
	}
	if (key == "rally")
		return obj !is target && (obj.toPlanet() !is null || (obj.toHulledObj() !is null && !obj.canMoveSelf()));
	if (key == "park")
		return isMover(obj) && !obj.isParked();
	if (key == "clear_orders") {
		OrderList orders;
		bool any = orders.prepare(obj) && orders.getOrderCount() > 0;
		orders.prepare(null);
		return any;
	}
	if (key.length() > 9 && key.substr(0, 9) == "use_tool:") {
		string[] tools;
		toolsFor(obj, target, tools);
		return findText(tools, key.substr(9, key.length() - 9)) >= 0;
	}
	return false;
}

// The keys of the orders that fit at least one selected object, in menu order.
void fitOrders(Object@ target, string[]& keys) {
	Object@[] chosen;
	ownSelection(chosen);
	fitOrdersFor(chosen, target, keys);
}

void fitOrdersFor(Object@[]& chosen, Object@ target, string[]& keys) {
	keys.resize(0);
	if (target is null || chosen.length() == 0)
		return;
	uint movers = 0;
	for (uint i = 0; i < chosen.length(); ++i)
		if (isMover(chosen[i]))
			++movers;
	for (uint k = 0; k < orderKeys.length(); ++k) {
		string key = orderKeys[k];
		if (key == "use_tool") {
			string[] tools;
			for (uint i = 0; i < chosen.length(); ++i)
				toolsFor(chosen[i], target, tools);
			tools.sort(true);
			for (uint t = 0; t < tools.length(); ++t)
				if (tools[t] != colonyTool)
					pushText(keys, "use_tool:" + tools[t]);
			continue;
		}
		if (key == "form_fleet") {
			if (movers >= 2)
				pushText(keys, key);
			continue;
		}
		for (uint i = 0; i < chosen.length(); ++i)
			if (orderFits(key, chosen[i], target)) {
				pushText(keys, key);
				break;
			}
	}
}

// Gives the order to every selected object it fits; queue appends it after their orders, force attacks even
// what the ships would not choose and clears automation orders too.
void giveOrder(const string &in key, Object@ target, bool queue, bool force) {
	Object@[] chosen;
	ownSelection(chosen);
	giveOrderTo(chosen, key, target, queue, force);
}

void giveOrderTo(Object@[]& chosen, const string &in key, Object@ target, bool queue, bool force) {
	if (target is null)
		return;
	if (key == "form_fleet") {
		FleetFormer former;
		for (uint i = 0; i < chosen.length(); ++i)
			if (isMover(chosen[i]))
				former.add(chosen[i]);
		former.form();
		return;
	}
	OrderList orders;
	for (uint i = 0; i < chosen.length(); ++i) {
		Object@ obj = chosen[i];
		if (!orderFits(key, obj, target))
			continue;
		if (key == "rally") {
			obj.setRally(target);
			continue;
		}
		if (key == "park") {
			obj.setParked(true);
			continue;
		}
		if (!orders.prepare(obj))
			continue;
		if (key == "move")
			orders.giveGotoOrder(target, queue);
		else if (key == "go_to_system")
			orders.giveGotoOrder(systemOf(target), queue, -1);
		else if (key == "attack")
			orders.giveAttackOrder(target, force, true, queue);
		else if (key == "guard")
			orders.giveGuardOrder(target, queue);
		else if (key == "dock")
			orders.giveDockOrder(target, queue);
		else if (key == "colonise")
			orders.giveUseToolOrder(colonyTool, target, force, true, queue);
		else if (key == "clear_orders")
			orders.clearOrders(force);
		else if (key.length() > 9 && key.substr(0, 9) == "use_tool:")
			orders.giveUseToolOrder(key.substr(9, key.length() - 9), target, force, true, queue);
	}
	orders.prepare(null);
}
