// Message 132 on both sides.
#include "empire/diplomacy/diplomacy_network.h"

#include <cstdint>

#include "empire/diplomacy/diplomacy_types.h"
#include "empire/diplomacy/diplomatic_messages.h"
#include "empire/empire.h"
#include "empire/internal/empire_network.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"

namespace {

bool isAnswer(int32_t topic) { return topic == DT_Accept || topic == DT_Reject; }

// The message carries no mood or attitude: the receiver hears it in the neutral tone.
void hearHere(empire& sender, empire& receiver, int32_t topic)
{
    deliverDiplomaticMessage(sender, receiver, topic, DM_Neutral, DA_Neutral, nullptr);
}

} // namespace

void sendDiplomacyRequest(const empire& sender, const empire& receiver, int topic)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    out.Write(diplomacyMessageId);
    writeEmpireRef(out, &sender);
    writeEmpireRef(out, &receiver);
    out.Write(int32_t(topic));
    if (isAnswer(topic))
        out.Write(int32_t(topic));
    empireNetwork->sendToServer(out, diplomacyMessageChannel);
}

void sendDiplomacyNotice(const empire& sender, const empire& receiver, int topic)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    out.Write(diplomacyMessageId);
    writeEmpireRef(out, &sender);
    out.Write(int32_t(topic));
    empireNetwork->sendToPlayer(receiver, out, diplomacyMessageChannel);
}

bool receiveDiplomacyRequest(BitStream& stream, empire* senderEmpire)
{
    empire *sender = nullptr, *receiver = nullptr;
    int32_t topic = 0, answered = 0;
    if (!readEmpireRef(stream, sender) || !readEmpireRef(stream, receiver) || !stream.Read(topic) ||
        (isAnswer(topic) && !stream.Read(answered))) {
        logError("Dropped a diplomatic message cut short\n");
        return false;
    }
    if (!isListedValidEmpire(sender) || sender != senderEmpire || !isListedValidEmpire(receiver) ||
        receiver == sender || !isDiploTopic(topic)) {
        logError("Dropped a diplomatic message that its sender may not send (topic %i)\n", int(topic));
        return false;
    }
    if (empireNetwork->hasRemotePlayer(*receiver)) {
        applyDiplomacyMessage(diplomacyMessage(topic, sender), *receiver);
        sendDiplomacyNotice(*sender, *receiver, topic);
    } else {
        hearHere(*sender, *receiver, topic);
    }
    return true;
}

bool receiveDiplomacyNotice(BitStream& stream)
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
