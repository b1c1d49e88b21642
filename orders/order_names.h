// The display texts of orders: their locale keys, translated once per data load.
#pragma once
#include <string>

class generic_object;

// The texts orders are described with; each kind's text is followed by names or connecting texts as the kind says.
enum class OrderText {
    AutoDock, Explore, AutoRetrofit, AutoUnDock, Collect, Colonize, Defend, Fetch, JoinFleet, Replenish, Supply,
    Trade, Work, Attack, Dock, Guard, Move, Respond, Retrofit, Scuttle, Transfer, To, From, Take, UseTool, WhenLow,
    Goto, On, Deposit,
    count
};

// Translates every key (main thread, at data load, with nothing describing orders meanwhile).
void initOrderNames();
// The translated text; the key itself until the first load.
const std::wstring& orderText(OrderText text);
// A description: the kind's text followed by an object's name.
std::wstring describeWithName(OrderText text, const generic_object* object);
