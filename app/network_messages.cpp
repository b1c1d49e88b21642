// The table of network messages and the dispatch of a received one.
#include "app/network_messages.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "foundation/bit_stream.h"

namespace {

struct CatalogueEntry {
    uint8_t id;
    const char* name;
};

// The game's own numbers. The peer layer's notifications (connection accepted, lost, ...) are not messages of
// this table: the peer layer turns them into its own events.
constexpr CatalogueEntry catalogue[] = {
    {113, "ID_CHAT"},           {114, "ID_PLAYER_NAME"},        {115, "ID_GALAXY_REQUEST"},
    {116, "ID_ORDER_QUEUE"},    {117, "ID_CONSTRUCTION"},       {118, "ID_QUEUE_SETTING"},
    {119, "ID_PLAYER_EMPIRE"},  {120, "ID_GAME_SETUP"},         {121, "ID_LOAD_PROGRESS"},
    {122, "ID_TIME_SYNC"},      {123, "ID_OBJECT_CREATE"},      {124, "ID_OBJECT_DESTROYED"},
    {125, "ID_MOTION"},         {126, "ID_OBJECT_CHECK"},       {127, "ID_DESIGNS"},
    {128, "ID_BUILD_LIST"},     {129, "ID_EFFECTS"},            {130, "ID_EMPIRE_DATA"},
    {131, "ID_EMPIRE_MESSAGE"}, {132, "ID_DIPLOMACY_MESSAGE"},  {133, "ID_TREATY"},
    {134, "ID_RESEARCH"},       {135, "ID_DESIGN_FLAGS"},       {136, "ID_EMPIRE_COMMAND"},
    {137, "ID_GAS_SPRITES"},    {138, "ID_OBJECT_UPDATE"},      {139, "ID_OBJECT_COMMAND"},
    {140, "ID_PLAYER_NAMES"},   {141, "ID_LOBBY_UPDATE"},       {142, "ID_GAME_IN_PROGRESS"},
    {143, "ID_PROTOCOL_VERSION"}, {144, "ID_REMOTE_COMMAND"},   {145, "ID_SESSION_RESTART"},
    {146, "ID_FLEET_SYNC"},     {147, "ID_SCRIPT_MESSAGE"},     {148, "ID_SERVER_INFO"},
    {210, "ID_MASTER_ANNOUNCE"}, {212, "ID_MASTER_LIST"},
};

// The table is built on the first call, so it exists however early a registration runs. Nothing
// here locks it, which is why registration has to be over before messages are dispatched.
std::vector<NetworkMessageRow>& rows()
{
    static std::vector<NetworkMessageRow> table;
    return table;
}

const char* sideName(MessageSide side) { return side == MessageSide::host ? "to host" : "to clients"; }

const char* reliabilityName(MessageReliability reliability)
{
    switch (reliability) {
    case MessageReliability::unreliable: return "U";
    case MessageReliability::unreliableSequenced: return "US";
    case MessageReliability::reliable: return "R";
    case MessageReliability::reliableOrdered: return "RO";
    case MessageReliability::reliableSequenced: return "RS";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "?";
}

// Whether a number is split by sub-code on a side: known from its first row.
const NetworkMessageRow* anyRowOf(uint8_t id, MessageSide receiver)
{
    // The first match is enough to tell whether the number is split: registerNetworkMessage never
    // lets a whole-message row and a sub-code row share a number and side.
    for (const NetworkMessageRow& row : rows())
        if (row.id == id && row.receiver == receiver)
            return &row;
    return nullptr;
}

// The sub-code byte after the id, the stream left where it was.
bool peekSubCode(BitStream& in, uint8_t& code)
{
    // The offset is put back even when the read fails, because a sub-code row's reader expects the
    // sub-code as its own first field.
    const size_t at = in.GetReadOffset();
    const bool read = in.ReadBits(code, 8);
    in.SetReadOffset(at);
    return read;
}

} // namespace

const char* catalogueMessageName(uint8_t id)
{
    for (const CatalogueEntry& entry : catalogue)
        if (entry.id == id)
            return entry.name;
    return nullptr;
}

void registerNetworkMessage(const NetworkMessageRow& row)
{
    const char* known = catalogueMessageName(row.id);
    // The texts are compared, not the pointers, and both null tests come first because a
    // string_view must not be made from null. Id 113 passes only as "ID_CHAT"; id 211 is not in
    // the catalogue and is refused under any name.
    if (!known || !row.name || std::string_view(known) != row.name)
        throw std::logic_error("Network message " + std::to_string(row.id) + " is registered by " + row.owner + " as " +
                               (row.name ? row.name : "nothing") + ", which is not its name");
    if (!row.read)
        throw std::logic_error("Network message " + std::to_string(row.id) + " (" + row.name + ") is registered by " +
                               row.owner + " without a reader");
    if (const NetworkMessageRow* taken = anyRowOf(row.id, row.receiver)) {
        // Two rows can share a number and side only when both name a sub-code. With sub-code 1
        // taken, a row for sub-code 2 makes split true, the lookup finds nothing and the row is
        // added. A whole-message row instead makes split false, so it is held against the taken
        // row and throws unless reader and owner both match.
        const bool split = taken->subCode != wholeMessage && row.subCode != wholeMessage;
        const NetworkMessageRow* same = split ? findNetworkMessage(row.id, row.receiver, row.subCode) : taken;
        // A library registered again (tests do) registers the same rows: nothing changes.
        if (same && same->read == row.read && std::string_view(same->owner) == row.owner)
            return;
        if (same)
            throw std::logic_error("Network message " + std::to_string(row.id) + " (" + row.name + ", " +
                                   sideName(row.receiver) +
                                   (split ? ", sub-code " + std::to_string(row.subCode) : std::string()) +
                                   ") is registered by " + same->owner + " and again by " + row.owner);
    }
    // Growing the vector can move its rows, so a pointer from findNetworkMessage must not be kept
    // across a registration.
    rows().push_back(row);
}

// The exchange hands the rows to the caller and leaves an empty table, so the result must be kept
// if the rows are to be restored.
std::vector<NetworkMessageRow> forgetNetworkMessages() { return std::exchange(rows(), {}); }

void restoreNetworkMessages(std::vector<NetworkMessageRow> saved) { rows() = std::move(saved); }

const std::vector<NetworkMessageRow>& networkMessageRows() { return rows(); }

const NetworkMessageRow* findNetworkMessage(uint8_t id, MessageSide receiver, int subCode)
{
    for (const NetworkMessageRow& row : rows())
        if (row.id == id && row.receiver == receiver && row.subCode == subCode)
            return &row;
    return nullptr;
}

bool dispatchNetworkMessage(BitStream& in, MessageSide receiver, empire* sender)
{
    uint8_t id = 0;
    if (!in.ReadBits(id, 8))
        return false;
    // Any row of the number and side will do at this point: it only shows whether a sub-code has
    // to be read to find the right one.
    const NetworkMessageRow* row = anyRowOf(id, receiver);
    if (row && row->subCode != wholeMessage) {
        uint8_t code = 0;
        // A message that ends before its sub-code byte gets a null row, and so is dropped just
        // like one with an unknown sub-code.
        row = peekSubCode(in, code) ? findNetworkMessage(id, receiver, code) : nullptr;
    }
    if (!row)
        return false;
    // On a client the sender is cleared whatever the caller passed, so readers there see null. On
    // the host a null sender stops only the rows marked empirePlayer; other rows' readers must
    // cope with null themselves.
    if (receiver == MessageSide::client)
        sender = nullptr;
    else if (row->sender == MessageSender::empirePlayer && !sender)
        return false;
    return row->read(in, sender);
}

std::string describeNetworkMessages()
{
    std::vector<uint8_t> ids;
    for (const CatalogueEntry& entry : catalogue)
        ids.push_back(entry.id);
    for (const NetworkMessageRow& row : rows())
        ids.push_back(row.id);
    // std::unique removes only neighbouring duplicates, so the ids are sorted first. An id with a
    // catalogue entry and two rows is in the list three times and comes out once, which also puts
    // the listing in number order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    std::string listing;
    for (uint8_t id : ids) {
        // The name is not null here, as each id comes from the catalogue or from a row whose name
        // registration checked against it.
        listing += std::to_string(id) + " " + catalogueMessageName(id) + ":";
        bool any = false;
        for (const NetworkMessageRow& row : rows()) {
            if (row.id != id)
                continue;
            // Two rows of one number share a line, as in "113 ID_CHAT: to host RO ch0 by net; to
            // clients RO ch0 by net". The flag puts the semicolon before each row but the first.
            listing += std::string(any ? ";" : "") + " " + sideName(row.receiver) +
                       (row.subCode == wholeMessage ? std::string() : " sub-code " + std::to_string(row.subCode)) +
                       " " + reliabilityName(row.reliability) + " ch" + std::to_string(row.channel) + " by " + row.owner;
            any = true;
        }
        listing += any ? "\n" : " no handler: dropped unread\n";
    }
    listing += "every other id: unknown, dropped unread\n";
    return listing;
}
