// The display texts of orders: each kind's text (its locale key in the kind table) and the connecting texts,
// translated once per data load.
#pragma once
#include <string>

class generic_object;

// The texts that join a kind's text to names.
enum class OrderText { To, From, Take, WhenLow, On, count };

// Translates every key (main thread, at data load, with nothing describing orders meanwhile).
void initOrderNames();
// The translated text; the key itself until the first load.
const std::wstring& orderText(OrderText text);
// The translated text of a kind; the key itself until the first load; empty for kinds that show none.
const std::wstring& kindText(unsigned type);
// A description: a text followed by an object's name.
std::wstring describeWithName(const std::wstring& text, const generic_object* object);
