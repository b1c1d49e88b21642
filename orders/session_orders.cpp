// The orders' side of a game session.
#include "orders/internal/session_orders.h"

#include "app/ISessionOrders.h"
#include "app/data_files.h"
#include "orders/fleet_registry.h"
#include "orders/internal/order_names.h"
#include "orders/internal/player_state_dump.h"
#include "orders/system_search.h"

namespace {
class SessionOrders : public ISessionOrders {
public:
    void startGame() override { launchSystemSearch(); }
    void stopGame() override { stopSystemSearch(); }
    void endGame() override { clearFleetRegistry(); }
    void logPlayerState(const char* reason) const override { ::logPlayerState(reason); }
    void writeOrderDigestForTest(std::string& out) const override { appendOrderDigest(out); }
};
} // namespace

void registerOrdersWithSession()
{
    static SessionOrders service;
    sessionOrders.install(&service);
    // No file: the order texts come from the locale tables, which the session loaded before.
    registerDataFile({"order texts", DataPhase::session, nullptr, nullptr, [](const std::string&) { initOrderNames(); },
                      nullptr});
}
