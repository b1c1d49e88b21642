// A new game applies every empire's traits to it once, in list order, and a hook that changes the traits while they
// are applied breaks nothing.
#include <string>
#include <utility>
#include <vector>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/internal/new_game_empires.h"
#include "empire/traits.h"
#include "tests/empire/empire_fixture.h"

namespace qvtest {
namespace {

// Records each apply; `extra`, when set, is given to the empire by the first apply (as a script hook may).
class RecordingTrait : public ITrait {
public:
    RecordingTrait(std::wstring traitId, std::vector<std::pair<std::wstring, int>>& record) : seen(record)
    {
        id = std::move(traitId);
    }
    void onApply(empire& e) override
    {
        seen.emplace_back(id, int(e.ID));
        if (extra) {
            e.traits[extra->id] = extra;
            extra = nullptr;
        }
    }
    std::vector<std::pair<std::wstring, int>>& seen;
    ITrait* extra = nullptr;
};

TEST(TraitApply, EachEmpireAppliesEachOfItsTraitsOnceInListOrder)
{
    GameEmpires game;
    std::vector<std::pair<std::wstring, int>> seen;
    RecordingTrait hardy(L"hardy", seen), quick(L"quick", seen), late(L"late", seen);
    empire* one = game.add(1, L"One");
    empire* two = game.add(2, L"Two");
    one->traits[L"quick"] = &quick;
    one->traits[L"hardy"] = &hardy;
    two->traits[L"hardy"] = &hardy;
    hardy.extra = &late; // given to empire 1 while its traits are applied: not applied in this pass
    applyEmpireTraits();
    EXPECT_EQ(seen, (std::vector<std::pair<std::wstring, int>>{{L"hardy", 1}, {L"quick", 1}, {L"hardy", 2}}));
    EXPECT_EQ(one->traits.count(L"late"), 1u);
    one->traits.clear();
    two->traits.clear();
}

} // namespace
} // namespace qvtest
