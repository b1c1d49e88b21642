// The installed network sender of the empire library.
#include "empire/empire_network.h"

#include <atomic>

namespace {
EmpireNetwork defaultSender;
std::atomic<EmpireNetwork*> installed{nullptr};
} // namespace

EmpireNetwork& empireNetwork()
{
    EmpireNetwork* sender = installed.load(std::memory_order_acquire);
    return sender ? *sender : defaultSender;
}

void installEmpireNetwork(EmpireNetwork* sender) { installed.store(sender, std::memory_order_release); }
