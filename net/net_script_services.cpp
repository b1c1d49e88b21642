// The network subsystem's side of the script utility functions. Switching the played empire over the network comes
// with the lobby, so playAsEmpire/playAsSpectator do nothing yet.
#include "net/internal/net_script_services.h"

#include "app/main_thread_queue.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"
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
};

} // namespace

void installNetScriptServices()
{
    static NetScriptLink link;
    scriptNetworkLink.install(&link);
}
