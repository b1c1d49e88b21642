// Every command kind the empire library registers, through the four ways of a command: single play, a client's
// message read and applied by the host, the same bytes from another empire's player, and every cut of them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "empire/design_message.h"
#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/empire_library.h"
#include "empire/empire_player_commands.h"
#include "empire/research/internal/research_message.h"
#include "empire/research/research_web.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/command_loopback.h"
#include "tests/support/log_capture.h"

namespace qvtest {
namespace {

// The id "pact" is the one pact() asks createClause for, so the two must change together. Each of
// the three options has a default of a different type, and pact() sets none of them itself.
const char* const clauseFile = R"(<treaties>
  <clause id="pact" name="Pact" desc="Typed options">
    <option name="Count" type="integer" def="3"/><option name="Share" type="float" def="0.25"/>
    <option name="Terms" type="string" def="fair"/>
  </clause>
</treaties>
)";

// The research target row relies on two of these names: it starts from Gamma and sends Alpha with
// link 1. Alpha therefore keeps its two links, and Gamma must stay a different technology from
// Alpha, or the change would not show in target().
const char* const techText = "Technology: Alpha\nStartLevel: 1\nMaxLevel: 12\nCost: 12\nLink: Beta[15]\n"
                             "Link: Gamma[25]\n\n"
                             "Technology: Beta\nMaxLevel: 10\nCost: 40\n\n"
                             "Technology: Gamma\nStartLevel: 1\nMaxLevel: 8\nCost: 70\n";

// The design library's side of the empire's designs, as a table: each empire's designs by name with the flags the
// commands change, so that the empire library's commands are seen without the design library.
class DesignTable : public EmpireDesignLink {
public:
    // The default values are the state a row starts from after resetDesigns(). A row shows an
    // effect just where its command sends something other than these.
    struct Design {
        float threshold = 1;
        bool obsolete = false;
        std::wstring fighter;
        bool operator==(const Design&) const = default;
    };
    using Key = std::pair<const empire*, std::wstring>;

    // When the empire has no design of that name the result is false and `out` keeps what it held
    // before.
    bool readDesignSettings(empire& e, const std::wstring& name, DesignSettingsChange& out) const override
    {
        auto at = designs.find({&e, name});
        if (at == designs.end())
            return false;
        out = {name, at->second.threshold, at->second.obsolete};
        return true;
    }
    bool applyDesignSettings(empire& e, const DesignSettingsChange& change) override
    {
        auto at = designs.find({&e, change.name});
        // Both refusals come before the first write, so a change with an unknown name or a NaN or
        // infinite threshold leaves the threshold and the obsolete flag as they were.
        if (at == designs.end() || !std::isfinite(change.updateThreshold))
            return false;
        at->second.threshold = change.updateThreshold;
        at->second.obsolete = change.obsolete;
        return true;
    }
    bool applyDefaultFighter(empire& e, const std::wstring& design, const std::wstring& fighter) override
    {
        auto at = designs.find({&e, design});
        // An empty fighter name is accepted and clears the default. Any other name must be a
        // design of the same empire, because the key holds the empire's pointer as well as the
        // name.
        if (at == designs.end() || (!fighter.empty() && !designs.count({&e, fighter})))
            return false;
        at->second.fighter = fighter;
        return true;
    }

    // Public, so that the fixture fills and reads the table directly without going through the
    // link.
    std::map<Key, Design> designs;
};

// The fixture holds three player empires with fixed parts: the owner issues the commands, third is
// the other side of messages and treaties, and the stranger appears in no row, so it can stand for
// the player who must not act for the owner.
class EmpireCommandTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEmpireMessages();
        loadClauses(data.write("treaties.xml", clauseFile));
        loadTechnologies(data.write("Game Data/Technologies/t.txt", techText));
        owner = game.add(1, L"Owner", true);
        stranger = game.add(2, L"Stranger", true);
        third = game.add(3, L"Third", true);
        empireDesigns.install(&designTable);
    }
    void TearDown() override
    {
        // The installed link points at a member of this fixture, so it has to be taken out before
        // the fixture is destroyed.
        empireDesigns.install(nullptr);
        // Treaties refer to empires on both sides, so they are let go while all three empires
        // still exist.
        for (empire* e : {owner, stranger, third})
            e->forgetTreaties();
        clearClauses();
        // After this the three empire pointers must not be used. The technologies are cleared
        // afterwards because the research webs of the empires refer to their descriptors.
        clearEmpires();
        clearTechnologies();
    }

    // The caller gets a reference of its own and must drop it, as pending() and the treaty
    // proposal row do. The clause is dropped here once it has been added, since the treaty then
    // holds it. Needs the clause file loaded.
    ITreaty* pact(empire* from, empire* to) const
    {
        ITreaty* made = createTreaty(from, to);
        IClause* clause = createClause(L"pact", false);
        made->addClause(clause);
        clause->drop();
        return made;
    }
    // A pending proposal of the pair under an id, as the host filed it.
    void pending(empire* from, empire* to, int32_t id) const
    {
        // One treaty object is filed with both empires, so proposals() lists it twice. With owner
        // as `from` and third as `to` the text has an entry beginning "1>3 from 1" and another
        // beginning "3>1 from 1".
        ITreaty* t = pact(from, to);
        t->setID(id);
        from->setProposal(to, t);
        to->setProposal(from, t);
        t->drop();
    }
    void forgetTreaties() const
    {
        for (empire* e : {owner, stranger, third})
            e->forgetTreaties();
    }
    std::string proposals() const
    {
        // The pairs are walked in a fixed order, so equal states give equal texts. The "from" part
        // keeps apart a proposal made by an empire and one it received, which are both filed under
        // the same pair.
        std::string text;
        for (empire* e : {owner, stranger, third})
            for (empire* other : {owner, stranger, third})
                if (const ITreaty* t = e ? e->getProposal(other) : nullptr)
                    text += std::to_string(e->ID) + ">" + std::to_string(other->ID) + " from " +
                            std::to_string(t->getFromEmpire()->ID) + " state " + std::to_string(t->getState()) +
                            (t->isEnded() ? " ended" : "") + "; ";
        return text;
    }
    std::string target() const
    {
        // Starts at 0 so that the text has a defined number even if no technology is active.
        // Active Alpha with link 1 reads "Alpha:1".
        int32_t link = 0;
        const research::IWebItem* item = owner->researchWeb->getActiveTech(link);
        return (item ? std::string(item->getDescriptor()->getId().begin(), item->getDescriptor()->getId().end())
                     : std::string("-")) +
               ":" + std::to_string(link);
    }
    std::string design(const wchar_t* name) const
    {
        // at() throws for a design that is not in the table, so resetDesigns() has to run first. A
        // fresh Frigate reads "1.000000 " and, with Wasp as its default fighter, "1.000000 Wasp".
        const DesignTable::Design& d = designTable.designs.at({owner, name});
        return std::to_string(d.threshold) + (d.obsolete ? " obsolete " : " ") +
               std::string(d.fighter.begin(), d.fighter.end());
    }
    void resetDesigns()
    {
        // Replaces the whole table, so nothing from an earlier run remains. Wasp is there because
        // the default fighter row names it, and applyDefaultFighter() refuses a fighter the empire
        // lacks.
        designTable.designs = {{{owner, L"Frigate"}, {}}, {{owner, L"Wasp"}, {}}};
    }

    std::vector<CommandCase> table()
    {
        // The research target row captures the technology itself through this reference, not the
        // local name, so it stays usable after table() returns, until the technologies are
        // cleared.
        const research::IWebItemDesc& alpha = *findTechnology(L"Alpha");
        // Each row gives the kind's name, a maker of the command, a reader that turns the state it
        // changes into text, and a reset that puts that state back. The lambdas capture the
        // fixture, so the rows must not outlive it.
        return {
            {"empire setting", [this] { return std::make_unique<EmpireSettingCommand>(*owner, L"autoPark", 2.f); },
             [this] { return std::to_string(owner->getSetting(L"autoPark")); },
             [this] { owner->storeSetting(L"autoPark", 0); }},
            {"diplomatic message",
             [this] { return std::make_unique<DiplomaticMessageCommand>(*owner, *third, DT_War); },
             [this] {
                 // A queued message reaches the inbox through the receiver's jobs, so the count
                 // would miss it if they were not run first.
                 third->runJobs();
                 return std::to_string(third->diplomaticInbox.size());
             },
             [this] {
                 // Running the jobs before clearing brings in a message still waiting. Otherwise
                 // it would arrive later and be counted for the next command.
                 third->runJobs();
                 third->diplomaticInbox.clear();
             }},
            {"diplomatic message",
             [this] { return std::make_unique<DiplomaticMessageCommand>(DiplomaticMessageCommand::answer(
                          *owner, *third, DT_Peace, true)); },
             [this] {
                 const auto& inbox = owner->diplomaticInbox;
                 return inbox.empty() ? std::string("-")
                                      : std::to_string(inbox[0]->response) + (inbox[0]->finished ? " finished" : "");
             },
             [this] {
                 // The answer needs a message to answer: the inbox is emptied, then one fresh
                 // peace message from third is delivered, which makes it the inbox[0] that the
                 // reader looks at.
                 owner->runJobs();
                 owner->diplomaticInbox.clear();
                 owner->queueDiplomacyMessage(new diplomacyMessage(DT_Peace, third));
                 owner->runJobs();
             }},
            {"treaty proposal",
             [this] {
                 ITreaty* t = pact(owner, third);
                 // The command is built while this reference is still held and is used after it is
                 // dropped, so it must not depend on the row's reference.
                 auto command = std::make_unique<TreatyProposalCommand>(*t, false);
                 t->drop();
                 return command;
             },
             [this] { return proposals(); }, [this] { forgetTreaties(); }},
            {"treaty answer",
             [this] { return std::make_unique<TreatyAnswerCommand>(*owner, *third, 5, uint8_t(treatyAccepted)); },
             [this] { return proposals(); },
             [this] {
                 forgetTreaties();
                 // Third is the proposer here and the id 5 equals the one in the answer command;
                 // both have to match.
                 pending(third, owner, 5);
             }},
            {"treaty retraction", [this] { return std::make_unique<TreatyRetractionCommand>(*owner, *third); },
             [this] { return proposals(); },
             [this] {
                 // The roles are the reverse of the answer row: owner made this proposal, and
                 // owner takes it back.
                 forgetTreaties();
                 pending(owner, third, 5);
             }},
            {"research target",
             [this, &alpha] { return std::make_unique<ResearchTargetCommand>(*owner, alpha, uint16_t(1)); },
             [this] { return target(); },
             [this] { owner->researchWeb->setActiveTech(findTechnology(L"Gamma")); }},
            {"design settings",
             [this] {
                 // Both values differ from the reset state, so the text goes from "1.000000 " to
                 // "0.500000 obsolete " and shows each of them.
                 return std::make_unique<DesignSettingsCommand>(*owner, DesignSettingsChange{L"Frigate", 0.5f, true});
             },
             [this] { return design(L"Frigate"); }, [this] { resetDesigns(); }},
            {"default fighter",
             [this] { return std::make_unique<DefaultFighterCommand>(*owner, L"Frigate", L"Wasp"); },
             [this] { return design(L"Frigate"); }, [this] { resetDesigns(); }},
        };
    }

    // Declared first and so destroyed last: the temporary working folder exists before the empires
    // are made and until they are gone.
    DataFolder data;
    LogCapture log; // the host's lines about dropped messages
    GameEmpires game;
    DesignTable designTable;
    empire* owner = nullptr;
    empire* stranger = nullptr;
    empire* third = nullptr;
};

TEST_F(EmpireCommandTable, EveryKindActsHereOrOnTheHostForItsOwnerOnly)
{
    const std::vector<CommandCase> cases = table();
    for (const CommandCase& row : cases)
        checkCommandCase(row, owner, stranger);
    // Rows are matched to kinds by name, and two rows share "diplomatic message", one for sending
    // and one for answering. A new command kind needs its own row in table().
    expectEveryKindCovered("empire", cases);
}

} // namespace
} // namespace qvtest
