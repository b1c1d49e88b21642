// The treaty step of an empire's update: treaties in force tick and end, answered proposals are carried out.
#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/relation_news.h"
#include "empire/empire.h"
#include "foundation/localisation.h"
#include "universe/network_link.h"

namespace {

// "The <empire> accepted/rejected our proposal", in green or red.
std::wstring answerText(const empire& to, bool accepted)
{
    std::wstring text = translate(L"#EM_The");
    text += to.name;
    text += accepted ? L" #c:9f9#" : L" #c:f99#";
    text += translate(accepted ? L"#EM_Trty_accepted" : L"#EM_Trty_rejected");
    text += L"#c#";
    text += translate(L"#EM_Trty_proposal");
    return text;
}

// A treaty this empire offered ticks; the one that ends or fails runs its end or fail hooks. True when it is over.
bool tickOwnTreaty(ITreaty& treaty, double seconds)
{
    const ClauseState result = treaty.tick(seconds);
    if (result == CS_ENDED)
        treaty.end();
    else if (result == CS_FAILED)
        treaty.fail();
    else
        return false;
    treaty.markEnded();
    const RelationNews news = result == CS_ENDED ? RelationNews::treatyFulfilled : RelationNews::treatyBroken;
    tellRelationNews(treaty.getFromEmpire(), treaty.getToEmpire(), news);
    return true;
}

// A client keeps what the host listed until the host says otherwise; a host keeps what is not answered yet.
bool keepProposal(const ITreaty& treaty, bool client)
{
    return !treaty.isEnded() && (client || treaty.getState() == treatyProposed);
}

// The proposer carries out the answer to its proposal.
void settleAnswer(empire& proposer, ITreaty& treaty)
{
    const bool accepted = treaty.getState() == treatyAccepted;
    if (accepted)
        assignTreaty(&treaty, true);
    else
        treaty.markEnded();
    proposer.addMessage(answerText(*treaty.getToEmpire(), accepted), "diplomacy", 0, -1);
}

} // namespace

void empire::updateTreaties(double seconds)
{
    RWLockGuard hold(memberLock(lockTreaties), true);
    const bool client = networkLink->isClient();
    // By index: the tick hooks run in between, and may reach this empire's treaties again.
    for (size_t i = 0; i < treaties.size();) {
        ITreaty* treaty = treaties[i];
        const bool ours = treaty->getFromEmpire() == this;
        const bool over = treaty->isEnded() || (!client && ours && tickOwnTreaty(*treaty, seconds));
        if (!over) {
            ++i;
            continue;
        }
        treaties.erase(treaties.begin() + std::ptrdiff_t(i));
        treaty->drop();
        treatiesChanged = true;
    }
    for (auto entry = proposals.begin(); entry != proposals.end();) {
        ITreaty* treaty = entry->second;
        if (treaty && keepProposal(*treaty, client)) {
            ++entry;
            continue;
        }
        if (treaty && !client && treaty->getFromEmpire() == this && !treaty->isEnded())
            settleAnswer(*this, *treaty);
        entry = proposals.erase(entry);
        if (treaty)
            treaty->drop();
        if (!client)
            treatiesChanged = true;
    }
}
