// Message 132 on both sides: the player's diplomatic message as a command, and the host's notice to a client.
#include "empire/diplomacy/internal/diplomacy_network.h"

#include <cstdint>

#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/diplomacy/internal/diplomatic_messages.h"
#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "empire/empire_network.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"

const CommandKind diplomaticMessageKind{"diplomatic message", "empire", diplomacyMessageId,
                                        MessageReliability::reliable, diplomacyMessageChannel};

namespace {

bool isAnswer(int32_t topic) { return topic == DT_Accept || topic == DT_Reject; }

// The message carries no mood or attitude: the receiver hears it in the neutral tone.
void hearHere(empire& sender, empire& receiver, int32_t topic)
{
    deliverDiplomaticMessage(sender, receiver, topic, DM_Neutral, DA_Neutral, nullptr);
}

} // namespace

DiplomaticMessageCommand::DiplomaticMessageCommand(empire& sender, empire& receiver, int32_t subject)
    : from(&sender), to(&receiver), topic(subject), mood(DM_Neutral), attitude(DA_Neutral)
{
}

void DiplomaticMessageCommand::write(BitStream& out) const
{
    writeEmpireRef(out, from);
    writeEmpireRef(out, to);
    out.Write(topic);
    if (isAnswer(topic))
        out.Write(topic);
}

bool DiplomaticMessageCommand::senderMay(const empire& sender) const
{
    return from == &sender && isListedValidEmpire(from) && isListedValidEmpire(to) && to != from &&
           isDiploTopic(topic);
}

// Whoever plays the receiver remotely hears it from the host; a receiver played here (or by nobody) hears it here.
bool DiplomaticMessageCommand::apply() const
{
    if (empireNetwork->hasRemotePlayer(*to)) {
        applyDiplomacyMessage(diplomacyMessage(topic, from), *to);
        sendDiplomacyNotice(*from, *to, topic);
    } else {
        deliverDiplomaticMessage(*from, *to, topic, mood, attitude, hasExtra ? &extra : nullptr);
    }
    return true;
}

void sendDiplomacyNotice(const empire& sender, const empire& receiver, int topic)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    out.Write(diplomacyMessageId);
    writeEmpireRef(out, &sender);
    out.Write(int32_t(topic));
    empireNetwork->sendToPlayer(receiver, out, diplomacyMessageChannel, MessageReliability::reliable);
}

bool readDiplomacyRequest(BitStream& stream, empire* senderEmpire)
{
    empire *sender = nullptr, *receiver = nullptr;
    int32_t topic = 0, answered = 0;
    if (!readEmpireRef(stream, sender) || !readEmpireRef(stream, receiver) || !stream.Read(topic) ||
        (isAnswer(topic) && !stream.Read(answered))) {
        logError("Dropped a diplomatic message cut short\n");
        return false;
    }
    if (!sender || !receiver || !receiveCommand(DiplomaticMessageCommand(*sender, *receiver, topic), senderEmpire)) {
        logError("Dropped a diplomatic message that its sender may not send (topic %i)\n", int(topic));
        return false;
    }
    return true;
}

bool readDiplomacyNotice(BitStream& stream, empire*)
{
    empire* sender = nullptr;
    int32_t topic = 0;
    if (!readEmpireRef(stream, sender) || !stream.Read(topic) || !isListedValidEmpire(sender) ||
        !isDiploTopic(topic)) {
        logError("Dropped a damaged diplomatic message\n");
        return false;
    }
    empire* player = getPlayerEmpire();
    if (player && player != sender)
        hearHere(*sender, *player, topic);
    return true;
}
