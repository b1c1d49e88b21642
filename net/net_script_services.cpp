// The network subsystem's side of the script utility functions.
#include "net/internal/net_script_services.h"

#include "app/main_thread_queue.h"
#include "empire/empire_registry.h"
#include "empire/session_records.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"
#include "net/internal/player_empires.h"
#include "net/net_state.h"
#include "script/script_links.h"

namespace {

class NetScriptLink : public ScriptNetworkLink {
public:
    bool isNetworkClient() const override { return netState.networkManager->client; }
    bool hostsNetworkGame() const override { return netState.networkManager->server; }
    unsigned lastChatId() const override { return ::lastChatId(); }
    std::wstring chatLog(unsigned count) const override { return getChatLog(count); }
    // The GUI scripts' thread: the line goes out from the main thread, which owns the player's record.
    void sendChat(const std::wstring& text) override
    {
        queueForMainThread([text] { sendLocalChat(*netState.networkManager, text); });
    }
    // The GUI scripts' thread as well: the host hears of it from the main thread.
    void requestPlayEmpire(const empire& wanted) override
    {
        const empire* asked = &wanted;
        queueForMainThread([asked] { ::requestPlayEmpire(*netState.networkManager, *asked); });
    }
    // Watching needs no answer: the player's view is the spectator's at once.
    void playAsSpectator() override
    {
        queueForMainThread([] {
            NetworkManager& manager = *netState.networkManager;
            empire& spectator = spectatorEmpire();
            ::requestPlayEmpire(manager, spectator);
            manager.localPlayer.empire = &spectator;
            setPlayerEmpire(&spectator);
            setActiveEmpire(&spectator);
        });
    }
};

} // namespace

void installNetScriptServices()
{
    static NetScriptLink link;
    scriptNetworkLink.install(&link);
}
