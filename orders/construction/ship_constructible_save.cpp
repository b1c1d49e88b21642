// The save record of a ship item, and the fix-up of its carrier and retrofitted ship after the object tree loads.
#include <memory>

#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "orders/construction/ship_constructible.h"
#include "universe/object_registry.h"

namespace {
// Writes and reads the save record of a ship item. The order and width of the fields are shared
// between save, loadFields and loadItem, so they must change together, with a version check for
// older records. Designs are stored by name and looked up again, while the carrier and the ship to
// retrofit are stored by UID and resolved by LoadBuildFor after the object tree has loaded.
constexpr uint8_t itemShip = 4;
constexpr int32_t versionWithRetrofit = 32;   // earlier files build new ships only
constexpr int32_t versionWithFighters = 38;   // and the carrier, the item UID
constexpr int32_t versionWithCount = 44;      // earlier items are one ship each
constexpr uint8_t carrierFullComplement = 2;

// Decides for both writing and reading whether a fighter count is in the record. If the two sides
// disagreed, the fields after it would be read from the wrong place.
bool savesFighterCount(const hull_list& design)
{
    return design.defaultFighter && (design.settings.carrierMode & carrierFullComplement) != 0;
}

hull_list* findSavedDesign(const empire* owner, const std::wstring& name)
{
    // The lock covers the lookup only, and the result carries no added reference: the caller must
    // grab it.
    RWLockGuard guard;
    owner->lockMember(guard, lockDesigns, false);
    return designNamed(owner, name);
}

// Objects the item names that had not loaded yet when it was read.
class LoadBuildFor : public PostObjectTreeStep {
public:
    // The item is kept as a bare pointer, so it must still exist when the step runs.
    LoadBuildFor(ShipConstructible* shipItem, unsigned carrierUID, unsigned retrofitUID)
        : item(shipItem), carrier(carrierUID), ship(retrofitUID) {}
    void run() override;

private:
    ShipConstructible* item;
    unsigned carrier, ship;
};
} // namespace

void ShipConstructible::save(SaveFileWriter& out) const
{
    // Without a design there is no name to store, so the base class's record is written.
    if (!design) {
        constructible::save(out);
        return;
    }
    writeSaveByte(itemShip, out);
    saveCosts(out);
    writeSaveByte(design->owner ? design->owner->ID : invalidEmpire()->ID, out);
    writeSaveString(design->name, out);
    writeSaveByte(retrofit ? 1 : 0, out);
    out.write(uint16_t(count & 0x7fff));
    if (savesFighterCount(*design)) {
        // A zero tells the reader that no fighter name follows.
        out.write(uint16_t(fighterDesign ? fighterCount : 0));
        if (fighterDesign && fighterCount != 0)
            writeSaveString(fighterDesign->name, out);
    }
    const generic_object* carrier = buildFor.get();
    // A carrier that is no longer valid is stored as 0, which loads as no carrier.
    out.write(uint32_t(carrier && carrier->isValid() ? carrier->getUID() : 0));
    out.write(uint32_t(shipUID));
}

void ShipConstructible::loadFields(SaveFileReader& in)
{
    const empire* owner = getEmpireByID(readSaveByte(in));
    std::wstring designName;
    readSaveString(designName, in);
    hull_list* layout = findSavedDesign(owner, designName);
    if (!layout)
        throw SaveFileError(5, "Invalid hull layout name in constructible");
    design = layout;
    design->grab();
    if (in.version() >= versionWithRetrofit)
        retrofit = (readSaveByte(in) & 1) != 0;
    count = in.version() >= versionWithCount ? uint16_t(in.read<uint16_t>() & 0x7fff) : 1;
    if (in.version() < versionWithFighters || !savesFighterCount(*design))
        return;
    fighterCount = in.read<uint16_t>();
    if (fighterCount == 0)
        return;
    std::wstring fighterName;
    readSaveString(fighterName, in);
    fighterDesign = findSavedDesign(owner, fighterName);
    if (!fighterDesign)
        throw SaveFileError(5, "Invalid fighter hull layout name in constructible");
    fighterDesign->grab();
}

ShipConstructible* ShipConstructible::loadItem(SaveFileReader& in)
{
    // If loadFields throws, the unique_ptr deletes the half-read item, whose destructor drops the
    // design reference already taken.
    std::unique_ptr<ShipConstructible> item(new ShipConstructible());
    item->loadCosts(in);
    item->loadFields(in);
    if (in.version() < versionWithFighters)
        return item.release();
    const unsigned carrier = in.read<uint32_t>();
    item->shipUID = in.read<uint32_t>();
    // A retrofit's UID is that of the ship it replaces, so one stored field serves both uses.
    const unsigned ship = item->retrofit ? item->shipUID : 0;
    if (carrier != 0 || ship != 0)
        addPostLoadStep(std::make_unique<LoadBuildFor>(item.get(), carrier, ship));
    return item.release();
}

void LoadBuildFor::run()
{
    // Going through setBuildFor also reserves the bay room for the loaded item.
    if (generic_object* object = carrier ? findObjectByID(carrier) : nullptr)
        item->setBuildFor(object);
    if (generic_object* object = ship ? findObjectByID(ship) : nullptr)
        item->setRetrofitShip(object);
}
