// Diplomatic messages between empires: how a receiver hears them (sent here or come over the network) and how
// their answers are settled.
#include "empire/diplomacy/internal/diplomatic_messages.h"

#include <cstdio>

#include "empire/diplomacy/internal/diplomacy_strings.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "empire/internal/empire_ai_calls.h"

namespace {

// The link names the sender by its ID as a signed byte.
std::wstring senderLink(const empire& sender) { return std::to_wstring(int(static_cast<signed char>(sender.ID))); }

} // namespace

std::wstring diplomacyNotice(const empire& sender, const empire& receiver, int topic, int mood, int attitude,
                             const std::wstring* extra)
{
    wchar_t colour[16];
    std::swprintf(colour, 16, L"%X#", unsigned(sender.color));
    return L"#link:e" + senderLink(sender) + L"#The #c:" + colour + sender.name +
           L"#c# Empire has sent us a message:#link# " +
           makeDiplomacyText(&sender, &receiver, topic, mood, attitude, extra);
}

std::wstring networkNotice(const empire& sender, const empire& receiver, int topic)
{
    return L"#link:e" + senderLink(sender) + L"#The " + sender.name + L" Empire has sent us a message: " +
           makeDiplomacyText(&sender, &receiver, topic, DM_Neutral, DA_Neutral, nullptr) + L"#link#";
}

void hearDiplomaticMessage(empire* sender, empire& receiver, int topic)
{
    // The placeholder in an inbox would take part in wars (a declaration's delivery sets both sides' flags).
    if (isListedValidEmpire(sender))
        receiver.queueDiplomacyMessage(new diplomacyMessage(topic, sender));
    receiver.addMiscMessage(networkNotice(sender ? *sender : *invalidEmpire(), receiver, topic));
}

bool answerInboxMessage(empire& answering, const empire& proposer, int topic, int response)
{
    RWLockGuard hold(answering.memberLock(lockTreaties), true);
    for (const std::unique_ptr<diplomacyMessage>& message : answering.diplomaticInbox) {
        if (message->from != &proposer || message->topic != topic || message->finished)
            continue;
        message->response = response;
        message->finish();
        return true;
    }
    return false;
}

void deliverDiplomaticMessage(empire& sender, empire& receiver, int topic, int mood, int attitude,
                              const std::wstring* extra)
{
    const std::wstring notice = diplomacyNotice(sender, receiver, topic, mood, attitude, extra);
    if (topic == DT_Peace || topic == DT_War)
        receiver.queueDiplomacyMessage(new diplomacyMessage(topic, &sender));
    receiver.addMiscMessage(notice);
}

void sendDiplomaticMessage(empire& sender, empire* receiver, int topic, int mood, int attitude,
                           const std::wstring* extra)
{
    if (!receiver)
        return;
    DiplomaticMessageCommand message(sender, *receiver, topic);
    message.mood = mood;
    message.attitude = attitude;
    if (extra) {
        message.hasExtra = true;
        message.extra = *extra;
    }
    submit(message);
}

void applyDiplomacyMessage(const diplomacyMessage& message, empire& receiver)
{
    if (message.topic == DT_War && message.from)
        message.from->setEnemy(&receiver, true);
}

bool handleDiplomacyReply(empire& receiver, const diplomacyMessage& message)
{
    if (!message.finished)
        return false;
    if (message.topic == DT_Peace && message.response == DR_Accepted)
        receiver.setEnemy(message.from, false);
    if (message.response != DR_None) {
        const int answer = message.response == DR_Accepted ? DT_Accept : DT_Reject;
        receiver.addMessage(makeDiplomacyText(message.from, &receiver, answer, DM_Neutral, DA_Aggressive, nullptr),
                            "diplomacy", 0, -1);
    }
    return true;
}

void empire::readDiplomaticInbox()
{
    for (auto at = diplomaticInbox.begin(); at != diplomaticInbox.end();) {
        diplomacyMessage& message = **at;
        offerToAI(*this, message);
        if (handleDiplomacyReply(*this, message)) {
            // Only this thread changes the inbox, so it reads it unlocked; it takes the treaty lock to change it,
            // waiting for any script's TreatyList that reads it on another thread.
            RWLockGuard hold(memberLock(lockTreaties), true);
            at = diplomaticInbox.erase(at);
        } else {
            ++at;
        }
    }
}
