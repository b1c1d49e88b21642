// The empire library's network sender, until the network library installs its own.
#include "empire/internal/empire_network.h"

namespace {
EmpireNetwork sendsNothing;
} // namespace

UpwardLink<EmpireNetwork> empireNetwork("empireNetwork", nullptr, sendsNothing);
