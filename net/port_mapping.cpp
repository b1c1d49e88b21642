// The port-mapping thread: discovery of the gateway, its addresses, the mapping and its removal at the end.
#include "net/internal/port_mapping.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <cstdlib>
#include <string>

#include "foundation/log.h"

namespace {

// How long discovery waits for answers to each of its searches (miniupnpc waits a second at least).
constexpr int discoveryDelayMs = 2000, loopbackDiscoveryDelayMs = 200;
// Enough for a gateway behind the player's own router (a modem in router mode), no further.
constexpr unsigned char discoveryTtl = 2;
constexpr const char* protocol = "UDP";
// "0" asks for a mapping without expiry: the destructor removes it.
constexpr const char* permanentLease = "0";

// What discovery found and the gateway chosen from it, freed when the thread ends. miniupnpc allocates the device
// list and the URLs with malloc; everything else lives here.
struct Gateway {
    UPNPDev* devices = nullptr;
    UPNPUrls urls{};
    bool urlsSet = false; // UPNP_GetValidIGD fills `urls` only when it finds a device
    IGDdatas data{};
    char lanAddress[64] = {}; // this machine's address on the gateway's side

    Gateway() = default;
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;
    ~Gateway()
    {
        if (urlsSet)
            FreeUPNPUrls(&urls);
        if (devices)
            freeUPNPDevlist(devices);
    }

    const char* controlUrl() const { return urls.controlURL ? urls.controlURL : ""; }
    const char* serviceType() const { return data.first.servicetype; }
};

// strupnperror has a text for every code, but a null would be undefined behaviour in the log's printf.
const char* errorText(const int code)
{
    const char* text = strupnperror(code);
    return text ? text : "";
}

bool loopbackHookSet()
{
    const char* value = std::getenv("QUORVANE_TEST_UPNP_LOOPBACK");
    return value && *value;
}

// False (logged) when no device answered the search.
bool discover(Gateway& gateway, const bool loopbackOnly)
{
    int error = UPNPDISCOVER_SUCCESS;
    // No minissdpd socket: the daemon's default one is asked, which is a local file when it is there at all.
    gateway.devices = upnpDiscover(loopbackOnly ? loopbackDiscoveryDelayMs : discoveryDelayMs,
                                   loopbackOnly ? "127.0.0.1" : nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0,
                                   discoveryTtl, &error);
    if (!gateway.devices) {
        logPrint("No UPnP gateway found\n");
        return false;
    }
    return true;
}

// False (logged) when no found device is an internet gateway. A gateway that says it has no connection upstream,
// or a device that only looks like one, is still tried: some routers report their state wrongly.
bool chooseGateway(Gateway& gateway)
{
    const int found =
        UPNP_GetValidIGD(gateway.devices, &gateway.urls, &gateway.data, gateway.lanAddress, sizeof gateway.lanAddress);
    if (found == 0) {
        logPrint("No valid UPnP gateway found\n");
        return false;
    }
    gateway.urlsSet = true;
    switch (found) {
    case 1:
        logPrint("Valid IGD: %s\n", gateway.controlUrl());
        break;
    case 2:
        logPrint("Unconnected IGD: %s\n", gateway.controlUrl());
        break;
    case 3:
        logPrint("Unknown IGD: %s\n", gateway.controlUrl());
        break;
    default:
        logPrint("IGD?: %s\n", gateway.controlUrl());
        break;
    }
    logPrint("Local IP: %s\n", gateway.lanAddress);
    return true;
}

// The gateway's address on the internet, or "" (logged) when it does not tell.
std::string externalAddress(const Gateway& gateway)
{
    char address[40] = {}; // miniupnpc writes at most 16 bytes
    UPNP_GetExternalIPAddress(gateway.controlUrl(), gateway.serviceType(), address);
    if (address[0] == '\0') {
        logPrint("UPNP_GetExternalIPAddress failed.\n");
        return {};
    }
    logPrint("External IP: %s\n", address);
    return address;
}

// True when the gateway added the mapping, which must then be removed; a refusal is logged.
bool addMapping(const Gateway& gateway, const std::string& port)
{
    // No description: miniupnpc puts its own name in, since some gateways refuse an empty one.
    const int code = UPNP_AddPortMapping(gateway.controlUrl(), gateway.serviceType(), port.c_str(), port.c_str(),
                                         gateway.lanAddress, nullptr, protocol, nullptr, permanentLease);
    if (code != 0) {
        logPrint("UPNP_AddPortMapping(%s, %s, %s) failed: code %d (%s)\n", port.c_str(), port.c_str(),
                 gateway.lanAddress, code, errorText(code));
        return false;
    }
    return true;
}

// Logs where the gateway sends the port now: after a refusal this names the machine that holds it, if any.
void reportMapping(const Gateway& gateway, const std::string& port, const std::string& external)
{
    // The sizes miniupnpc writes into at most (it does not take them as arguments).
    char internalClient[16] = {}, internalPort[6] = {}, description[80] = {}, enabled[4] = {}, lease[16] = {};
    const int code = UPNP_GetSpecificPortMappingEntry(gateway.controlUrl(), gateway.serviceType(), port.c_str(),
                                                      protocol, nullptr, internalClient, internalPort, description,
                                                      enabled, lease);
    if (code != 0)
        logPrint("UPNP_GetSpecificPortMappingEntry() failed: code %d (%s)\n", code, errorText(code));
    if (internalClient[0] != '\0')
        logPrint("External %s:%s %s => Internal %s:%s\n", external.c_str(), port.c_str(), protocol, internalClient,
                 internalPort);
}

void removeMapping(const Gateway& gateway, const std::string& port)
{
    const int code = UPNP_DeletePortMapping(gateway.controlUrl(), gateway.serviceType(), port.c_str(), protocol,
                                            nullptr);
    if (code != 0)
        logPrint("UPNP_DeletePortMapping(%s) failed: code %d (%s)\n", port.c_str(), code, errorText(code));
}

} // namespace

PortMapping::PortMapping(const uint16_t port)
    : gamePort(port), loopbackOnly(loopbackHookSet()), thread([this] { run(); })
{
}

PortMapping::~PortMapping()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    stopSignal.notify_all();
    thread.join();
}

bool PortMapping::stopAsked()
{
    std::lock_guard<std::mutex> hold(lock);
    return stopping;
}

void PortMapping::waitForStop()
{
    std::unique_lock<std::mutex> hold(lock);
    stopSignal.wait(hold, [this] { return stopping; });
}

void PortMapping::run()
{
    Gateway gateway;
    // Discovery cannot be interrupted; a stop asked during it ends the thread right after.
    if (!discover(gateway, loopbackOnly) || stopAsked())
        return;
    if (!chooseGateway(gateway))
        return;
    const std::string portText = std::to_string(gamePort);
    const std::string external = externalAddress(gateway);
    // Nor is a mapping added for a host that has already stopped.
    bool mapped = false;
    if (!stopAsked()) {
        mapped = addMapping(gateway, portText);
        reportMapping(gateway, portText, external);
    }
    waitForStop();
    if (mapped)
        removeMapping(gateway, portText);
}
