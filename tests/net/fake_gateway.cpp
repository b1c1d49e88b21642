// The loopback gateway: discovery answers, the device description and the port-mapping commands over HTTP.
#include "tests/net/fake_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <utility>

#include "tests/support/wait_until.h"

namespace qvtest {
namespace {

constexpr const char* discoveryGroup = "239.255.255.250";
// The well-known UPnP discovery port. Clients send their searches to it unprompted, so the gateway
// cannot move to a free port as its HTTP side does.
constexpr uint16_t discoveryPort = 1900;
// Has to stay equal to the WANIPConnection service type in the description below, since success()
// uses it as the namespace of its replies.
constexpr const char* connectionService = "urn:schemas-upnp-org:service:WANIPConnection:1";

// An internet gateway device with the two services the game's library looks for: the common interface
// configuration (which marks a gateway) and the IP connection that takes the commands.
constexpr const char* deviceDescription = R"(<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
<specVersion><major>1</major><minor>0</minor></specVersion>
<device>
<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>
<friendlyName>Loopback test gateway</friendlyName>
<UDN>uuid:00000000-0000-0000-0000-000000000001</UDN>
<deviceList><device>
<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>
<UDN>uuid:00000000-0000-0000-0000-000000000002</UDN>
<serviceList><service>
<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>
<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>
<controlURL>/ctl/CmnIfCfg</controlURL><eventSubURL>/evt/CmnIfCfg</eventSubURL><SCPDURL>/WANCfg.xml</SCPDURL>
</service></serviceList>
<deviceList><device>
<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>
<UDN>uuid:00000000-0000-0000-0000-000000000003</UDN>
<serviceList><service>
<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>
<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>
<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL><SCPDURL>/WANIPCn.xml</SCPDURL>
</service></serviceList>
</device></deviceList>
</device></deviceList>
</device>
</root>
)";

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower((unsigned char)c));
    return text;
}

// The value of a header line ("st", "soapaction", lower case) in a request, trimmed; "" when absent.
std::string headerValue(const std::string& request, const std::string& name)
{
    // Lowering keeps every position, so offsets found in this copy are valid in the request, and
    // the value is returned in its original case.
    const std::string lower = lowered(request);
    // The leading line break ties the name to the start of a line, so "st:" is not found inside
    // "host:". The first line of a request can therefore never match.
    const size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos)
        return {};
    // Skips the line break (2), the name and the colon (1): for "st" that is 5 characters.
    size_t begin = at + 3 + name.size();
    const size_t end = request.find("\r\n", begin);
    while (begin < end && request[begin] == ' ')
        ++begin;
    return request.substr(begin, end - begin);
}

// Announces the body's length in bytes and the end of the connection, in keeping with
// serveConnection(), which handles one request and then closes.
std::string httpResponse(const char* status, const std::string& body)
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string envelope(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
           body + "</s:Body></s:Envelope>\r\n";
}

// The reply element is the action's name with "Response" added, such as AddPortMappingResponse,
// and the fields follow in the order given. Values go in without XML escaping, so they must not
// contain markup.
std::string success(const std::string& action, const Fields& fields)
{
    std::string body = "<u:" + action + "Response xmlns:u=\"" + connectionService + "\">";
    for (const auto& [name, value] : fields)
        body += "<" + name + ">" + value + "</" + name + ">";
    return httpResponse("200 OK", envelope(body + "</u:" + action + "Response>"));
}

// UPnP reports a failed command as a SOAP fault under HTTP status 500, with the actual error code
// inside the detail element.
std::string failure(const int code, const char* description)
{
    return httpResponse("500 Internal Server Error",
                        envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
                                 "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                                 std::to_string(code) + "</errorCode><errorDescription>" + description +
                                 "</errorDescription></UPnPError></detail></s:Fault>"));
}

// The command a request body carries: the action from the SOAPAction header, the arguments from the body.
FakeGateway::Call parseCommand(const std::string& headers, const std::string& body)
{
    FakeGateway::Call call;
    const std::string soapAction = headerValue(headers, "soapaction");
    const size_t hash = soapAction.find('#');
    if (hash != std::string::npos)
        call.action = soapAction.substr(hash + 1, soapAction.find('"', hash) - hash - 1);
    // Matches elements without children whose closing tag repeats the opening name. An element
    // NewExternalPort holding 4000 becomes arguments["NewExternalPort"] = "4000", and an empty
    // element is kept as an empty string.
    static const std::regex argument("<(New[A-Za-z]+)>([^<]*)</\\1>");
    for (std::sregex_iterator it(body.begin(), body.end(), argument), end; it != end; ++it)
        call.arguments[(*it)[1]] = (*it)[2];
    return call;
}

// Reads one request from a connection: the headers and a body of the length they give. "" on a broken one.
std::pair<std::string, std::string> readRequest(const int connection)
{
    std::string data;
    char buffer[4096];
    size_t headerEnd;
    // TCP keeps no message borders: the headers may arrive in pieces, and the last piece may
    // already contain part of the body.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        data.append(buffer, size_t(got));
    }
    // The two extra characters keep the line break of the last header, which headerValue() needs
    // to find the value's end. With no Content-Length the conversion gives 0 and no body is
    // awaited.
    const size_t length = size_t(std::atol(headerValue(data.substr(0, headerEnd + 2), "content-length").c_str()));
    // With the blank line found at 200 and a length of 300, reading goes on until 504 bytes are
    // there, the 4 being the two line breaks in between.
    while (data.size() < headerEnd + 4 + length) {
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        data.append(buffer, size_t(got));
    }
    return {data.substr(0, headerEnd + 2), data.substr(headerEnd + 4, length)};
}

void sendAll(const int connection, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
        // that has hung up into an error return, where SIGPIPE would end the whole test program.
        const ssize_t put = send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (put <= 0)
            return;
        sent += size_t(put);
    }
}

} // namespace

FakeGateway::FakeGateway(const Mode behaviour) : mode(behaviour)
{
    // The thread starts only when every socket is ready. Otherwise the reason is left in why.
    if (openSockets())
        server = TestThread([this] { serve(); });
}

FakeGateway::~FakeGateway()
{
    if (wakeEvent >= 0) {
        const uint64_t one = 1;
        // Makes the event readable, which ends the endless poll() in serve().
        if (write(wakeEvent, &one, sizeof one) != sizeof one)
            ADD_FAILURE() << "the gateway's server could not be woken";
    }
    // The thread must have finished before the descriptors are closed, because it polls and uses
    // them until it returns.
    server.join();
    for (const int socket : {discoverySocket, httpSocket, wakeEvent})
        if (socket >= 0)
            close(socket);
}

bool FakeGateway::openSockets()
{
    wakeEvent = eventfd(0, EFD_CLOEXEC);
    discoverySocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    httpSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (wakeEvent < 0 || discoverySocket < 0 || httpSocket < 0) {
        why = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    // Only the groups this socket joins (on the loopback interface), never another program's.
    const int off = 0;
    setsockopt(discoverySocket, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(discoveryPort);
    // Binding to the group address, not to any address, limits the socket to datagrams sent to
    // that group.
    inet_pton(AF_INET, discoveryGroup, &group.sin_addr);
    // No SO_REUSEADDR: the port is this gateway's alone while it lives.
    int bound = -1;
    // Keeps trying while another socket holds the port. Any other error also ends the wait, which
    // is why the result of the bind is checked again below.
    const bool gotPort = waitUntil([&] {
        bound = bind(discoverySocket, (const sockaddr*)&group, sizeof group);
        return bound == 0 || errno != EADDRINUSE;
    });
    if (!gotPort || bound != 0) {
        why = std::string("discovery port 1900: ") + std::strerror(errno);
        return false;
    }
    ip_mreq membership{};
    membership.imr_multiaddr = group.sin_addr;
    inet_pton(AF_INET, "127.0.0.1", &membership.imr_interface);
    if (setsockopt(discoverySocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
        why = std::string("joining the discovery group on 127.0.0.1: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in http{};
    http.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &http.sin_addr);
    socklen_t size = sizeof http;
    // The port was left at 0, so the system picks a free one, and getsockname() writes it back
    // into the same structure.
    if (bind(httpSocket, (const sockaddr*)&http, sizeof http) != 0 || listen(httpSocket, 8) != 0 ||
        getsockname(httpSocket, (sockaddr*)&http, &size) != 0) {
        why = std::string("HTTP socket: ") + std::strerror(errno);
        return false;
    }
    // Stored before the server thread starts, so both threads can read it without the lock.
    httpPort = ntohs(http.sin_port);
    return true;
}

std::string FakeGateway::controlUrl() const
{
    return "http://127.0.0.1:" + std::to_string(httpPort) + "/ctl/IPConn";
}

std::vector<FakeGateway::Call> FakeGateway::calls() const
{
    // The server thread adds to the list under the same lock. The caller receives a copy that
    // later commands do not change.
    std::lock_guard<std::mutex> hold(lock);
    return received;
}

std::map<std::string, std::string> FakeGateway::mappings() const
{
    std::lock_guard<std::mutex> hold(lock);
    return mapped;
}

void FakeGateway::serve()
{
    for (;;) {
        pollfd watched[] = {{wakeEvent, POLLIN, 0}, {discoverySocket, POLLIN, 0}, {httpSocket, POLLIN, 0}};
        // An interrupted poll() leaves the result fields at zero, so the loop simply goes round
        // again.
        if (poll(watched, 3, -1) < 0 && errno != EINTR)
            return;
        // Checked first, so that a shutdown wins over waiting requests.
        if (watched[0].revents)
            return;
        if (watched[1].revents & POLLIN)
            answerSearch();
        if (watched[2].revents & POLLIN)
            serveConnection();
    }
}

// Answers a search from this machine with the description's location; anything from elsewhere is dropped unread.
void FakeGateway::answerSearch()
{
    char buffer[2048];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t got = recvfrom(discoverySocket, buffer, sizeof buffer - 1, 0, (sockaddr*)&from, &size);
    if (got <= 0 || (ntohl(from.sin_addr.s_addr) >> 24) != 127)
        return;
    const std::string search(buffer, size_t(got));
    // A prefix test: only searches go on, and other discovery traffic such as NOTIFY is ignored.
    if (search.rfind("M-SEARCH", 0) != 0)
        return;
    // Counted before the mode is looked at, so a silent gateway still shows that the search
    // arrived.
    ++heardSearches;
    if (mode == Mode::silent)
        return;
    // The requested target is echoed in the answer, so whichever type the client searches for
    // appears to be found.
    const std::string target = headerValue(search, "st");
    const std::string answer = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: " + target +
                               "\r\nUSN: uuid:00000000-0000-0000-0000-000000000001::" + target +
                               "\r\nEXT:\r\nSERVER: Linux UPnP/1.1 loopback-test-gateway/1\r\n"
                               "LOCATION: http://127.0.0.1:" + std::to_string(httpPort) + "/rootDesc.xml\r\n\r\n";
    sendto(discoverySocket, answer.data(), answer.size(), 0, (const sockaddr*)&from, size);
}

void FakeGateway::serveConnection()
{
    const int connection = accept4(httpSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    // A client that stops halfway must not hold the server for ever.
    const timeval limit{10, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // A broken request comes back as two empty strings. It matches neither method below, so the
    // connection is closed without an answer.
    const auto [headers, body] = readRequest(connection);
    if (headers.rfind("GET ", 0) == 0) {
        sendAll(connection, httpResponse("200 OK", deviceDescription));
    } else if (headers.rfind("POST ", 0) == 0) {
        const Call call = parseCommand(headers, body);
        sendAll(connection, answerCommand(call));
    }
    close(connection);
}

std::string FakeGateway::answerCommand(const Call& call)
{
    std::lock_guard<std::mutex> hold(lock);
    // Recorded before anything is decided, so calls() also lists commands that are refused or
    // unknown.
    received.push_back(call);
    const auto argument = [&](const char* name) {
        const auto found = call.arguments.find(name);
        // A missing argument reads as an empty string.
        return found == call.arguments.end() ? std::string() : found->second;
    };
    const std::string port = argument("NewExternalPort");
    if (call.action == "GetStatusInfo")
        return success(call.action, {{"NewConnectionStatus", "Connected"}, {"NewLastConnectionError", "ERROR_NONE"},
                                     {"NewUptime", "4242"}});
    if (call.action == "GetExternalIPAddress")
        return success(call.action, {{"NewExternalIPAddress", externalAddress}});
    if (call.action == "AddPortMapping") {
        if (mode == Mode::refuses)
            return failure(718, "ConflictInMappingEntry");
        mapped[port] = argument("NewInternalClient") + ":" + argument("NewInternalPort");
        return success(call.action, {});
    }
    if (call.action == "GetSpecificPortMappingEntry") {
        // The starting values describe a port held by someone else. They are used only when the
        // gateway refuses mappings, so that the conflict it reports has a visible holder. In the
        // other modes an unmapped port gives error 714.
        std::string client = holderAddress, internalPort = port;
        if (mapped.count(port)) {
            const std::string& target = mapped[port];
            // Splits at the first colon, which is enough for an IPv4 address.
            client = target.substr(0, target.find(':'));
            internalPort = target.substr(target.find(':') + 1);
        } else if (mode != Mode::refuses) {
            return failure(714, "NoSuchEntryInArray");
        }
        return success(call.action, {{"NewInternalPort", internalPort}, {"NewInternalClient", client},
                                     {"NewEnabled", "1"}, {"NewPortMappingDescription", "test"},
                                     {"NewLeaseDuration", "0"}});
    }
    if (call.action == "DeletePortMapping") {
        // The entry is erased before the mode is considered. A gateway that forgets therefore
        // drops the mapping and still answers that there was none.
        const bool had = mapped.erase(port) != 0;
        if (!had || mode == Mode::forgets)
            return failure(714, "NoSuchEntryInArray");
        return success(call.action, {});
    }
    return failure(401, "Invalid Action");
}

}
