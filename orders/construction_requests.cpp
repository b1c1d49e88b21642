// The construction items that scripts and clients ask for: none can be made yet.
#include "orders/construction_requests.h"

constructible* createShipConstructible(hull_list*, unsigned) { return nullptr; }

constructible* createStructureConstructible(const SubSystemDef*, objHabitation*) { return nullptr; }

constructible* createRebuildStructureConstructible(objHabitation*, unsigned) { return nullptr; }
