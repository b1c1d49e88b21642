// The empires' section of a save: every listed empire's record in list order, then the player's index.
#include <memory>
#include <vector>

#include "app/save_sections.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/internal/session_empires.h"
#include "foundation/save_file.h"

namespace {

class EmpireSection : public SaveSection {
public:
    void internTexts() const override
    {
        for (int i = 0; i < getEmpireCount(); ++i)
            getEmpire(i)->internSaveTexts();
    }

    void write(SaveFileWriter& out) const override
    {
        const int count = getEmpireCount();
        int32_t player = -1;
        out.write(int32_t(count));
        for (int i = 0; i < count; ++i) {
            empire* e = getEmpire(i);
            e->save(out);
            if (e == getPlayerEmpire())
                player = i;
        }
        out.write(player);
    }

    // An empire whose ID is listed already stays out of the list; it is kept until the load ends, as the
    // fix-ups it queued still name it.
    void read(SaveFileReader& in) override
    {
        const int32_t count = in.read<int32_t>();
        if (count < 0 || count > maxEmpires)
            throw SaveFileError(5, "Invalid empire count");
        for (int32_t i = 0; i < count; ++i) {
            auto loaded = std::make_unique<empire>(in);
            if (registerEmpire(loaded.get(), false))
                loaded.release(); // the list owns it now
            else
                leftOut.push_back(std::move(loaded));
        }
        const int32_t player = in.read<int32_t>();
        if (player < 0 || player >= getEmpireCount())
            throw SaveFileError(5, "Invalid player empire index");
        setPlayerEmpire(getEmpire(player));
        setActiveEmpire(getEmpire(player));
    }

    // The other players of a saved network game come back as computer empires.
    void finishLoad() override
    {
        empire* player = getPlayerEmpire();
        for (int i = 0; i < getEmpireCount(); ++i) {
            empire* e = getEmpire(i);
            if (e == player || e->isAI())
                continue;
            e->playerControlled = false;
            setActiveEmpire(e);
            e->callRegisterEmpireData();
            setActiveEmpire(player);
        }
    }

    void endLoad() override { leftOut.clear(); }

private:
    std::vector<std::unique_ptr<empire>> leftOut;
};

EmpireSection empireSection;

} // namespace

void installEmpireSaveSection() { installSaveSection(SaveSectionKind::empires, empireSection); }
