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
bool isWarOrPeace(int32_t topic) { return topic == DT_Peace || topic == DT_War; }
// The bit after war and peace: 0 when the topic takes effect at once (war), 1 when it waits for the answer.
bool waitsForAnswer(int32_t topic) { return topic != DT_War; }
bool namesProposal(int32_t answered) { return answered != DiplomaticMessageCommand::noProposal; }

// The fields after the topic, as `write` puts them. False when they are cut short, or when a bit contradicts the
// topic (a war that waits, an acceptance marked refused): the topic alone says what the message is.
bool readTopicTail(BitStream& stream, int32_t topic, int32_t& answered)
{
    uint8_t bit = 0;
    if (isWarOrPeace(topic))
        return stream.ReadBits(bit, 1) && (bit != 0) == waitsForAnswer(topic);
    if (isAnswer(topic))
        return stream.Read(answered) && stream.ReadBits(bit, 1) && (bit != 0) == (topic == DT_Accept);
    return true;
}

} // namespace

DiplomaticMessageCommand::DiplomaticMessageCommand(empire& sender, empire& receiver, int32_t subject)
    : from(&sender), to(&receiver), topic(subject), mood(DM_Neutral), attitude(DA_Neutral)
{
}

DiplomaticMessageCommand DiplomaticMessageCommand::answer(empire& answering, empire& proposer, int32_t proposal,
                                                          bool accept)
{
    DiplomaticMessageCommand reply(answering, proposer, accept ? DT_Accept : DT_Reject);
    reply.answered = proposal;
    return reply;
}

void DiplomaticMessageCommand::write(BitStream& out) const
{
    writeEmpireRef(out, from);
    writeEmpireRef(out, to);
    out.Write(topic);
    if (isWarOrPeace(topic)) {
        out.WriteBit(waitsForAnswer(topic));
    } else if (isAnswer(topic)) {
        out.Write(answered);
        out.WriteBit(topic == DT_Accept);
    }
}

bool DiplomaticMessageCommand::senderMay(const empire& sender) const
{
    return from == &sender && isListedValidEmpire(from) && isListedValidEmpire(to) && to != from &&
           isDiploTopic(topic) && (!namesProposal(answered) || isDiploTopic(answered));
}

bool DiplomaticMessageCommand::apply() const
{
    // The answering empire's inbox holds what was asked of it (on the host also what its remote player was told):
    // an answer to a message it never had is a forgery, or came too late.
    if (isAnswer(topic) && namesProposal(answered) &&
        !answerInboxMessage(*from, *to, answered, topic == DT_Accept ? DR_Accepted : DR_Rejected))
        return false;
    if (empireNetwork->hasRemotePlayer(*to)) {
        applyDiplomacyMessage(diplomacyMessage(topic, from), *to);
        // The host's copy of the player's inbox: the player's answer must name a message that it holds.
        to->queueDiplomacyMessage(new diplomacyMessage(topic, from));
        sendDiplomacyNotice(*from, *to, topic);
    } else if (fromClient) {
        applyDiplomacyMessage(diplomacyMessage(topic, from), *to);
        hearDiplomaticMessage(from, *to, topic);
    } else {
        deliverDiplomaticMessage(*from, *to, topic, mood, attitude, hasExtra ? &extra : nullptr);
    }
    return true;
}

void DiplomaticMessageCommand::predict() const
{
    if (isAnswer(topic) && namesProposal(answered))
        answerInboxMessage(*from, *to, answered, DR_None);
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
    int32_t topic = 0, answered = DiplomaticMessageCommand::noProposal;
    if (!readEmpireRef(stream, sender) || !readEmpireRef(stream, receiver) || !stream.Read(topic) ||
        !readTopicTail(stream, topic, answered)) {
        logError("Dropped a diplomatic message cut short or damaged\n");
        return false;
    }
    if (!sender || !receiver) {
        logError("Dropped a diplomatic message without both empires\n");
        return false;
    }
    DiplomaticMessageCommand message(*sender, *receiver, topic);
    message.answered = answered;
    message.fromClient = true;
    if (!receiveCommand(message, senderEmpire)) {
        logError("Dropped a diplomatic message that its sender may not send, or an answer to nothing asked of it "
                 "(topic %i, answering %i)\n",
                 int(topic), int(answered));
        return false;
    }
    return true;
}

bool readDiplomacyNotice(BitStream& stream, empire*)
{
    empire* sender = nullptr;
    int32_t topic = 0;
    if (!readEmpireRef(stream, sender) || !stream.Read(topic) || !isDiploTopic(topic)) {
        logError("Dropped a damaged diplomatic message\n");
        return false;
    }
    empire* player = getPlayerEmpire();
    if (player && player != sender)
        hearDiplomaticMessage(sender, *player, topic);
    return true;
}
