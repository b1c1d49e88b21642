// The action list's requests to the host, field by field in the layouts the host's handlers read.
#include "controls/internal/action_wire.h"

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"

namespace {

constexpr uint8_t constructionId = 117, queueSettingId = 118, planetToggleId = 136;

BitStream& start(uint8_t id)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    out.Write(id);
    return out;
}

void writeObject(BitStream& out, const generic_object* object) { writeCompactUint(out, object ? object->getUID() : 0); }

void writeFlag(BitStream& out, bool on)
{
    if (on)
        out.Write1();
    else
        out.Write0();
}

void send(BitStream& out) { networkLink->send(out, MessageDelivery::reliableOrdered, 0); }

BitStream& queueSetting(const generic_object& object, uint8_t code)
{
    BitStream& out = start(queueSettingId);
    writeObject(out, &object);
    out.Write(code);
    return out;
}

BitStream& construction(const generic_object& object, uint8_t code)
{
    BitStream& out = start(constructionId);
    out.Write(uint32_t(object.getUID()));
    out.Write(code);
    return out;
}

} // namespace

void sendRallyPoint(const generic_object& object, const generic_object* rally)
{
    BitStream& out = queueSetting(object, 6);
    writeObject(out, rally);
    send(out);
}

void sendUseGovernor(const generic_object& planet, bool on)
{
    BitStream& out = queueSetting(planet, 1);
    writeFlag(out, on);
    send(out);
}

void sendGovernorType(const generic_object& planet, const std::wstring& type)
{
    BitStream& out = queueSetting(planet, 4);
    writeWideString(out, type, 255);
    send(out);
}

void sendColonizeMark(const generic_object& planet, bool on)
{
    BitStream& out = start(planetToggleId);
    out.Write(uint8_t(1));
    out.Write(uint32_t(planet.getUID()));
    writeFlag(out, on);
    send(out);
}

void sendBuildShips(const generic_object& object, const std::wstring& designName, uint16_t count)
{
    BitStream& out = construction(object, 4);
    writeWideString(out, designName, 255);
    out.Write(count);
    writeFlag(out, false); // one item per ship
    send(out);
}

void sendBuildStructures(const generic_object& planet, uint32_t definitionId, uint16_t count)
{
    BitStream& out = construction(planet, 1);
    out.Write(definitionId);
    out.Write(count);
    send(out);
}
