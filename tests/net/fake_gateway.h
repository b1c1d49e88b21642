// An internet gateway on 127.0.0.1 for the port-mapping tests: it hears discovery on the loopback interface, serves
// a device description and answers the gateway commands the game sends, noting each one.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/test_thread.h"

namespace qvtest {

class FakeGateway {
public:
    enum class Mode {
        silent,  // hears searches but never answers: no gateway is found
        maps,    // maps every port asked for
        refuses, // refuses every mapping: another machine (holderAddress) holds the port
        forgets, // maps, but has forgotten the mapping when asked to remove it (a gateway restarted meanwhile)
    };

    // One command as the gateway received it: "AddPortMapping" and its arguments ("NewExternalPort" = "24701").
    struct Call {
        std::string action;
        std::map<std::string, std::string> arguments;
    };

    // What the gateway tells as its address on the internet: text in its answers, never contacted. The game's
    // library calls a gateway whose address lies in a private, shared or documentation range "unconnected" (it sits
    // behind another router), so this one looks public.
    static constexpr const char* externalAddress = "1.2.3.4";
    // The machine that holds a port the gateway refuses.
    static constexpr const char* holderAddress = "127.0.0.2";

    // Takes the discovery port 1900 on 239.255.255.250 for itself, waiting (with the default deadline) while a
    // gateway of another test program has it: tests of several programs run at once, and a search must only ever
    // reach the gateway of its own test. Check `problem` before use.
    explicit FakeGateway(Mode behaviour);
    // Stops serving (with a deadline) and frees the port.
    ~FakeGateway();
    FakeGateway(const FakeGateway&) = delete;
    FakeGateway& operator=(const FakeGateway&) = delete;

    // Why the gateway could not start; "" when it serves.
    const std::string& problem() const { return why; }
    // The URL the game is to send its commands to (as a found gateway's control URL is logged).
    std::string controlUrl() const;

    // Searches heard from 127.0.0.1 so far.
    int searches() const { return heardSearches.load(); }
    // Every command received, in order.
    std::vector<Call> calls() const;
    // The gateway's mappings now: external port to "client:port".
    std::map<std::string, std::string> mappings() const;

private:
    void serve();
    void answerSearch();
    void serveConnection();
    std::string answerCommand(const Call& call);
    bool openSockets();

    const Mode mode;
    std::string why;
    int discoverySocket = -1, httpSocket = -1, wakeEvent = -1;
    int httpPort = 0;
    std::atomic<int> heardSearches{0};

    mutable std::mutex lock;
    std::vector<Call> received;                 // under `lock`
    std::map<std::string, std::string> mapped; // under `lock`

    TestThread server; // last: it starts once everything above is made
};

}
