// The network library's session state record.
#include "net/net_state.h"

#include "net/NetworkManager.h"

NetState::NetState() = default;
NetState::~NetState() = default;

NetState netState;
