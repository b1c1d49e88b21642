// The console's network commands over the network manager's console link.
#include "controls/console.h"
#include "controls/console_network.h"
#include "controls/internal/console_handlers.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/wire_encodings.h"

namespace {

// Turns typed network commands into calls on the consoleNetwork link, which falls back to this
// do-nothing object when no other network is installed. The handlers check the argument count,
// parse ports and player numbers, and print the result where the link returns one. They hold no
// connection state: the role is asked from the link when a command depends on it. The remote
// command differs from the rest in building its own message, which it sends through sendToServer.
ConsoleNetwork noNetwork;

// Used when the player types no port.
constexpr unsigned short defaultPort = 12100;
// Written first in the message so the receiver can tell its kind; both ends must use the same
// number.
constexpr unsigned char remoteCommandMessage = 144;

} // namespace

// Defined after noNetwork on purpose: objects in one source file are constructed in order, so the
// default exists before the link refers to it.
UpwardLink<ConsoleNetwork> consoleNetwork("consoleNetwork", "net", noNetwork);

// The port after "host" or after the address's colon; a number past the range refuses the line.
bool readPort(const std::wstring& text, unsigned short& port)
{
    // On failure port keeps its old value, and the caller must look at the result.
    const std::optional<uint16_t> value = parseShortNumber(toNarrow(text));
    if (!value)
        return false;
    port = *value;
    return true;
}

void connectCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    const std::wstring& address = arguments[1];
    std::wstring host = address;
    unsigned short port = defaultPort;
    bool valid = true;
    const size_t colon = address.rfind(L':');
    // Only a single colon separates a port: "host:12200" gives host and 12200. An address with
    // several colons, such as ::1, is passed on whole with the default port.
    if (colon != std::wstring::npos && address.find(L':') == colon) {
        host = address.substr(0, colon);
        valid = readPort(address.substr(colon + 1), port);
    }
    // A bad port stops the test before the network is asked. Success here means only that the
    // attempt has begun.
    if (valid && consoleNetwork->connectToServer(toNarrow(host), port))
        consolePrint(L"Attempting to connect...");
    else
        consolePrint(L"Malformed connection attempt");
}

void disconnectCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 1) {
        printCommandHelp(arguments);
        return;
    }
    consoleNetwork->shutdown();
}

void hostCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() > 2) {
        printCommandHelp(arguments);
        return;
    }
    unsigned short port = defaultPort;
    // A missing port is valid and leaves the default in place; a typed one must parse before
    // hosting is tried.
    const bool valid = arguments.size() < 2 || readPort(arguments[1], port);
    if (valid && consoleNetwork->hostGame(port))
        consolePrint(L"Now acting as host");
    else
        consolePrint(L"Failed to startup host");
}

// Network conditions are not simulated: two numbers are accepted and left alone.
void netSimCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 3)
        printCommandHelp(arguments);
}

void sayCommand(const ConsoleArguments& arguments)
{
    // Exactly one argument is taken, so a sentence has to arrive as a single argument or the help
    // is printed.
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    consoleNetwork->sendLocalChat(arguments[1]);
    consolePrint(L"You: " + arguments[1]);
}

void nickCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    consoleNetwork->setPlayerName(arguments[1]);
}

void playAsCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    empire* wanted = findEmpireByName(arguments[1]);
    // An unknown name and an empire that is no longer valid get the same answer.
    if (!wanted || !wanted->isValid()) {
        consolePrint(L"Specified invalid empire. Note: Names are case-sensitive.");
        return;
    }
    if (consoleNetwork->isServer()) {
        consolePrint(L"The server may not become, or change, its empire");
        return;
    }
    // This only asks; nothing here changes which empire is played.
    consoleNetwork->requestPlayEmpire(*wanted);
}

void playersCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 1) {
        printCommandHelp(arguments);
        return;
    }
    consoleNetwork->listPlayers();
}

void kickCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    // The player is given by number, not by nickname.
    consoleNetwork->kickAndTempBan(parseUnsigned(arguments[1]));
}

void banCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    consoleNetwork->kickAndBan(parseUnsigned(arguments[1]));
}

// Only a client sends, and only to its server: the host's "every peer" would hand the password to each player.
void remoteCommand(const ConsoleArguments& arguments)
{
    // The role is tested before the argument count, so anywhere but on a client even a bare
    // command prints nothing.
    if (!consoleNetwork->isClient())
        return;
    if (arguments.size() < 2) {
        printCommandHelp(arguments);
        return;
    }
    BitStream& message = scratchBitStream();
    // The scratch stream is shared, so anything left from earlier use must be cleared before the
    // first write.
    message.Reset();
    message.Write(remoteCommandMessage);
    writeWideString(message, arguments[1]);
    // The receiver has to read in this order: message number, password, command line. Typing
    // remote pw say hello sends "pw" and then "say hello"; with no command after the password the
    // last string is empty.
    writeWideString(message, joinConsoleArguments(arguments, 2));
    consoleNetwork->sendToServer(message);
}
