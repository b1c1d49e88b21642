// The game servers a player can join.
#include "app/server_list.h"

// Holds the one server list, resets its entries and completion flag together, and formats
// addresses.
ServerList serverList;

void clearServerList()
{
    serverList.entries.clear();
    serverList.complete = false;
}

std::string dottedAddress(const std::array<uint8_t, 4>& address)
{
    return std::to_string(address[0]) + '.' + std::to_string(address[1]) + '.' + std::to_string(address[2]) + '.' +
           std::to_string(address[3]);
}
