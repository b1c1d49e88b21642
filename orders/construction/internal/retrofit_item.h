// The construction item that rebuilds a ship to a newer design: made by the construction items, asked for by the
// retrofit orders. Until the construction items install their maker, no such item can be made.
#pragma once

class constructible;
class generic_object;
class hull_list;

// The item that rebuilds `target` to `layout` at the yard that queues it; `factor` scales its cost as the items
// define. Null when it cannot be made.
using RetrofitItemMaker = constructible* (*)(const hull_list* layout, generic_object* target, float factor);
// The construction items' registration (null: none).
void installRetrofitItemMaker(RetrofitItemMaker maker);
constructible* makeRetrofitItem(const hull_list* layout, generic_object* target, float factor);
// Queues at the yard the rebuild of the unit to the newest revision of its design; false when no item could be
// made.
bool queueRetrofit(generic_object* unit, generic_object* yard, float factor);
