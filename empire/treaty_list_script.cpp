// The script walker of an empire's diplomatic inbox, treaties in force and pending proposals, through which scripts
// answer messages and proposals and withdraw proposals.
#include <angelscript.h>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/empire_player_commands.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/empire_walker.h"
#include "empire/internal/script_tables.h"
#include "script/script_exception.h"

using namespace AngelScript;
using empscript::Behaviour;
using empscript::Method;

namespace {

// Bound, it holds the empire's treaty lock, under which the empire's update also takes messages out of its inbox
// and its jobs put them in: the inbox cannot change under the walk. The position is an index into the inbox.
class TreatyList : public EmpireWalker {
public:
    void prepare(empire* e)
    {
        bind(e, lockTreaties);
        inboxAt = 0;
    }

    bool advanceMessage()
    {
        if (!getMessage())
            return false;
        ++inboxAt;
        return getMessage() != nullptr;
    }

    diplomacyMessage* getMessage() const
    {
        return bound && inboxAt < bound->diplomaticInbox.size() ? bound->diplomaticInbox[inboxAt].get() : nullptr;
    }

    // The bound empire's player answers the message at the walk's position; the answer names its topic, so that
    // a client's answer settles the same message on the host.
    void answerMessage(bool accept)
    {
        diplomacyMessage* message = getMessage();
        if (message && !message->finished && message->from && message->from != bound)
            submit(DiplomaticMessageCommand::answer(*bound, *message->from, message->topic, accept));
    }

    // Only the empire a proposal was made to can answer it, and only the empire that made it withdraw it: both
    // are its player's commands.
    void setAcceptance(const empire* other, bool accept)
    {
        ITreaty* proposal = proposalWith(other);
        if (proposal && proposal->getToEmpire() == bound)
            submit(TreatyAnswerCommand(*bound, *proposal->getFromEmpire(), proposal->getID(),
                                       accept ? treatyAccepted : treatyRejected));
    }

    void retract(const empire* other)
    {
        ITreaty* proposal = proposalWith(other);
        if (proposal && proposal->getFromEmpire() == bound)
            submit(TreatyRetractionCommand(*bound, *const_cast<empire*>(other)));
    }

    ITreaty* getTreaty(unsigned index) const
    {
        return bound && index < bound->treaties.size() ? bound->treaties[index] : nullptr;
    }

    unsigned getTreatyCount() const { return bound ? unsigned(bound->treaties.size()) : 0; }

    // The pending proposal between the bound empire and `other`, whichever made it; null for the bound empire.
    ITreaty* proposalWith(const empire* other) const
    {
        return bound && other && other != bound ? bound->getProposal(other) : nullptr;
    }

private:
    size_t inboxAt = 0;
};

TreatyList* makeList()
{
    return guardNative<TreatyList*>(nullptr, [] { return new TreatyList(); });
}

void freeList(TreatyList* list) { delete list; }

void setAcceptance(TreatyList* list, const empire* other, bool accept)
{
    guardNative([&] { list->setAcceptance(other, accept); });
}

void answerMessage(TreatyList* list, bool accept)
{
    guardNative([&] { list->answerMessage(accept); });
}

void retract(TreatyList* list, const empire* other)
{
    guardNative([&] { list->retract(other); });
}

} // namespace

void registerTreatyListType(asIScriptEngine* engine)
{
    engine->RegisterObjectType("TreatyList", 0, asOBJ_REF | asOBJ_SCOPED);
    empscript::behaviours(engine, "TreatyList",
                          {
                              Behaviour{asBEHAVE_FACTORY, "TreatyList@ f()", asFUNCTION(makeList), asCALL_CDECL},
                              Behaviour{asBEHAVE_RELEASE, "void f()", asFUNCTION(freeList)},
                          });
    empscript::methods(
        engine, "TreatyList",
        {
            Method{"void prepare(Empire@)", asMETHOD(TreatyList, prepare), asCALL_THISCALL},
            Method{"bool advanceMessage()", asMETHOD(TreatyList, advanceMessage), asCALL_THISCALL},
            Method{"DiploMsg@ getMessage()", asMETHOD(TreatyList, getMessage), asCALL_THISCALL},
            Method{"void answerMessage(bool)", asFUNCTION(answerMessage)},
            Method{"void retract(const Empire@)", asFUNCTION(retract)},
            Method{"void setAcceptance(const Empire@, bool)", asFUNCTION(setAcceptance)},
            Method{"Treaty@+ getTreaty(uint)", asMETHOD(TreatyList, getTreaty), asCALL_THISCALL},
            Method{"uint getTreatyCount() const", asMETHOD(TreatyList, getTreatyCount), asCALL_THISCALL},
            Method{"Treaty@+ getProposedTreaty(const Empire@)", asMETHOD(TreatyList, proposalWith), asCALL_THISCALL},
        });
}
