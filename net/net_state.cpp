// The network library's session state record.
#include "net/net_state.h"

NetState netState;
