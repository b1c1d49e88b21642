// The treaty save record: writing, reading and the post-load step that files the treaty.
#include "empire/diplomacy/internal/treaty_save.h"

#include <algorithm>
#include <memory>
#include <string>

#include "empire/diplomacy/internal/clause_option.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/internal/CTreaty.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {

// Files a loaded treaty with both empires once they all exist. Holds the load's reference.
class FinishTreatyLoad : public PostObjectTreeStep {
public:
    FinishTreatyLoad(CTreaty* loaded, uint8_t toID) : treaty(loaded), to(toID) {}
    ~FinishTreatyLoad() override { treaty->drop(); }
    void run() override
    {
        empire* other = getEmpireByID(to);
        if (other == invalidEmpire() || other == treaty->getFromEmpire())
            return; // the empire is gone (or the record is damaged): the treaty goes with the step
        treaty->setToEmpire(other);
        assignTreaty(treaty, false);
    }

private:
    CTreaty* treaty;
    uint8_t to;
};

// Drops its treaty unless the load gets through: a short read throws part-way.
struct LoadingTreaty {
    CTreaty* treaty;
    ~LoadingTreaty()
    {
        if (treaty)
            treaty->drop();
    }
};

void readClause(SaveFileReader& in, ITreaty& treaty)
{
    std::wstring id, text;
    readSaveString(id, in);
    const unsigned optionCount = in.read<uint8_t>();
    const bool reversed = in.read<uint8_t>() != 0;
    IClause* clause = createClause(id, reversed);
    for (unsigned i = 0; i < optionCount; ++i) {
        readSaveString(text, in);
        if (clause && i < clause->getOptionCount())
            clause->getOption(i)->assignText(text);
    }
    if (!clause)
        return;
    treaty.addClause(clause);
    clause->drop();
}

} // namespace

void CTreaty::save(SaveFileWriter& out) const
{
    out.write(uint8_t(isEnded() ? 1 : 0));
    out.write(int32_t(getState()));
    out.write(int32_t(id));
    out.write(uint16_t(clauses.size()));
    writeSaveByte(toEmpire ? toEmpire->ID : noEmpireID, out);
    for (const IClause* clause : clauses) {
        const unsigned options = std::min(clause->getOptionCount(), 255u); // what the count byte can say
        writeSaveString(clause->getID(), out);
        out.write(uint8_t(options));
        out.write(uint8_t(clause->isReversed() ? 1 : 0));
        for (unsigned i = 0; i < options; ++i)
            writeSaveString(clause->getOption(i)->toText(), out);
    }
}

void loadTreaty(empire& from, SaveFileReader& in)
{
    LoadingTreaty loading{new CTreaty(&from, nullptr)};
    CTreaty& treaty = *loading.treaty;
    if (in.read<uint8_t>() != 0)
        treaty.markEnded();
    treaty.setState(in.read<int32_t>());
    uint8_t to = 0;
    unsigned clauseCount = 0;
    if (in.version() < treatyHeadReorderedVersion) {
        to = uint8_t(in.read<int32_t>());
        clauseCount = in.read<uint16_t>();
        treaty.setID(in.read<int32_t>());
    } else {
        treaty.setID(in.read<int32_t>());
        clauseCount = in.read<uint16_t>();
        to = readSaveByte(in);
    }
    for (unsigned i = 0; i < clauseCount; ++i)
        readClause(in, treaty);
    addPostLoadStep(std::make_unique<FinishTreatyLoad>(loading.treaty, to));
    loading.treaty = nullptr;
}
