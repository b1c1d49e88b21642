// The session's save and load drivers, installed by the app library.
#include "app/ISaveDrivers.h"
#include "app/internal/save_drivers.h"
#include "app/load_game.h"
#include "app/save_game.h"

namespace {

class SaveDrivers : public ISaveDrivers {
public:
    void writeSaveGame(const std::string& name, int rotations) override { ::writeSaveGame(name, rotations); }
    bool loadSavedGame(const std::string& name) override { return ::loadSavedGame(name); }
};

SaveDrivers drivers;

} // namespace

void installSaveDrivers() { saveDrivers.install(&drivers); }
