// The game servers the multiplayer menu lists.
#include "menus/internal/server_list.h"

ServerList serverList;

void requestServerList(bool lan)
{
    (void)lan; // neither the master server nor the local network is asked yet: the answer is an empty list
    serverList.requestDone = true;
}

void clearServerList()
{
    serverList.entries.clear();
    serverList.requestDone = false;
}

std::string dottedAddress(const std::array<uint8_t, 4>& address)
{
    return std::to_string(address[0]) + '.' + std::to_string(address[1]) + '.' + std::to_string(address[2]) + '.' +
           std::to_string(address[3]);
}
