// The community chat's one IRC session: its thread, its log and the commands the chat window gives.
#include "net/internal/irc_session.h"

#include <libircclient.h>
#include <libirc_rfcnumeric.h>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "app/config_settings.h"
#include "app/process_state.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "net/internal/irc_markup.h"

namespace {

// Runs one IRC connection on a thread of its own and turns what the server sends into coloured
// lines of a bounded chat log. The thread repeats a pass: connect when wanted and due, wait in
// select, then let libircclient process its sockets and call the handlers, which append lines or
// update counters. The window's commands go straight into libircclient under the session lock and
// then wake the thread. A second lock guards the log, the nick and the event texts. It may be
// taken while the session lock is held, so code holding it must not take the session lock.
uint64_t steadyMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The nick of an origin "nick!user@host" (a server's name stays whole). Nicks are kept whole, however long.
std::string nickOf(const char* origin)
{
    // A missing origin gives an empty nick, which ircNickColour accepts. "Ann!ann@host" gives
    // "Ann"; without a '!' find returns npos and substr keeps the whole string.
    if (!origin)
        return {};
    const std::string whole(origin);
    return whole.substr(0, whole.find('!'));
}

// The line that says why a connection attempt or a connection ended, in the log's failure colour.
std::wstring failureLine(const char* what, int error)
{
    // The text is escaped because a '#' in it would otherwise be read as markup.
    return L"#c:e99#" + ircText(std::string(what) + ": " + irc_strerror(error)) + L"#c#\n";
}

std::unique_ptr<IrcSession> processSession;

}

// libircclient's callbacks, which run on the session's thread with the session lock held: they may call
// libircclient directly, and take the log lock through appendLine.
struct IrcSession::Callbacks {
    // The context pointer is set in the constructor before the thread starts, so it is in place
    // for the first callback.
    static IrcSession& of(irc_session_t* s) { return *static_cast<IrcSession*>(irc_get_ctx(s)); }

    static void connect(irc_session_t* s, const char*, const char*, const char**, unsigned) { of(s).onConnect(); }

    static void nick(irc_session_t* s, const char*, const char* origin, const char** params, unsigned count)
    {
        if (count < 1)
            return;
        IrcSession& self = of(s);
        // The origin still carries the old nick, and params[0] is the new one.
        self.appendLine(L"#c:ddd##tab:10#* " + ircNickColour(nickOf(origin)) + self.eventText(self.nowKnownAsText) +
                        ircText(params[0]) + L"#c#\n");
    }

    static void quit(irc_session_t* s, const char*, const char* origin, const char** params, unsigned count)
    {
        // A quit names no channel, so its first parameter is already the reason.
        left(of(s), origin, count >= 1 ? params[0] : nullptr);
    }

    // A part names the channel first and its reason (if any) after it.
    static void part(irc_session_t* s, const char*, const char* origin, const char** params, unsigned count)
    {
        left(of(s), origin, count >= 2 ? params[1] : nullptr);
    }

    static void left(IrcSession& self, const char* origin, const char* reason)
    {
        // Shared by quit and part. A null or empty reason leaves out the parentheses altogether.
        std::wstring line = L"#c:e99##tab:10#* " + ircNickColour(nickOf(origin)) + self.eventText(self.partedText);
        if (reason && *reason)
            line += L" (" + ircText(reason) + L")";
        self.appendLine(line + L"#c#\n");
    }

    static void join(irc_session_t* s, const char*, const char* origin, const char**, unsigned)
    {
        IrcSession& self = of(s);
        // Joins stay out of the log until a topic reply has cleared beforeTopic, which
        // connectIfDue sets again for each attempt.
        if (!self.beforeTopic)
            self.appendLine(L"#c:9e9##tab:10#* " + ircNickColour(nickOf(origin)) + self.eventText(self.joinedText) +
                            L"#c#\n");
    }

    static void channel(irc_session_t* s, const char*, const char* origin, const char** params, unsigned count)
    {
        // params[0] is the target and params[1] the text, so an event with fewer than two has
        // nothing to show.
        if (count >= 2)
            of(s).appendLine(L"#c:759ca6#" + ircNickColour(nickOf(origin)) + L"#c##tab:100#" +
                             ircTextWithLinks(params[1]) + L"\n");
    }

    // Private messages and notices; the server's notices while logging in come before the topic and stay hidden.
    static void privateMessage(irc_session_t* s, const char*, const char* origin, const char** params, unsigned count)
    {
        IrcSession& self = of(s);
        if (count >= 2 && !self.beforeTopic)
            self.appendLine(L"#c:ddd##tab:10#" + ircNickColour(nickOf(origin)) + L" (PRIVMSG)#tab:200#" +
                            ircTextWithLinks(params[1]) + L"#c#\n");
    }

    static void action(irc_session_t* s, const char*, const char* origin, const char** params, unsigned count)
    {
        if (count >= 2)
            of(s).appendLine(L"#c:99e##tab:10#* " + ircNickColour(nickOf(origin)) + L" " +
                             ircTextWithLinks(params[1]) + L"#c#\n");
    }

    static void numeric(irc_session_t* s, unsigned code, const char*, const char** params, unsigned count)
    {
        of(s).onNumeric(code, params, count);
    }
};

IrcSession::IrcSession(IrcServer server, std::string user, Clock clockSource)
    : where(std::move(server)), userName(std::move(user)), clock(clockSource ? clockSource : steadyMs)
{
    // Zero-initialised, because libircclient skips events whose callback is null.
    irc_callbacks_t callbacks{};
    callbacks.event_connect = Callbacks::connect;
    callbacks.event_nick = Callbacks::nick;
    callbacks.event_quit = Callbacks::quit;
    callbacks.event_join = Callbacks::join;
    callbacks.event_part = Callbacks::part;
    callbacks.event_channel = Callbacks::channel;
    callbacks.event_privmsg = Callbacks::privateMessage;
    callbacks.event_notice = Callbacks::privateMessage;
    callbacks.event_ctcp_action = Callbacks::action;
    callbacks.event_numeric = Callbacks::numeric;
    session = irc_create_session(&callbacks);
    if (!session) {
        logError("IRC: the session could not be created\n");
        // Without a session no thread starts, and command() then reports every send as failed.
        return;
    }
    irc_set_ctx(session, this);
    // Non-blocking, so that neither wake() nor the thread's read of the counter can stall.
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        logError("IRC: no wake-up descriptor (errno %d)\n", errno);
        return;
    }
    // Started last, since run() uses the session, its context and the wake-up descriptor at once.
    startThread([this] { run(); }, thread, true);
}

IrcSession::~IrcSession()
{
    // The order matters: the flag is set before the wake-up so that the loop ends instead of
    // waiting again, and it also keeps connectionEnded from logging a failure. The session and the
    // descriptor are released only after the join, because the thread uses both until then.
    stopping.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> hold(sessionLock);
        if (session)
            irc_disconnect(session);
    }
    wake();
    if (!thread.empty())
        thread.join();
    if (session)
        irc_destroy_session(session);
    if (wakeFd >= 0)
        close(wakeFd);
}

void IrcSession::wake() const
{
    if (wakeFd < 0)
        return;
    // An eventfd adds up what is written, so several wake-ups before the thread's next read end a
    // single wait.
    const uint64_t one = 1;
    // A full counter (it never is) already wakes the thread: the result does not matter.
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
}

void IrcSession::run()
{
    // Done on this thread before the first pass, as the generator belongs to the thread; run()
    // frees it again at the end.
    mtSeed(threadRandom(), uint32_t(clock()));
    while (!stopping.load(std::memory_order_acquire))
        pass();
    freeThreadRandom();
}

// One pass: connect when due, wait for the server, the wake-up or a quarter second (a second without a
// connection), then let libircclient read, write and call back.
void IrcSession::pass()
{
    fd_set in, out;
    FD_ZERO(&in);
    FD_ZERO(&out);
    // The descriptor is valid here, as the constructor starts no thread without it.
    FD_SET(wakeFd, &in);
    int highest = wakeFd;
    bool up = false;
    {
        std::lock_guard<std::mutex> hold(sessionLock);
        connectIfDue();
        // Remembered for the whole pass: it decides the length of the wait and whether the sets
        // hold libircclient's descriptors.
        up = irc_is_connected(session);
        if (up)
            irc_add_select_descriptors(session, &in, &out, &highest);
    }
    timeval wait{up ? 0 : 1, up ? 250000 : 0};
    // Waits without the session lock, so that the window's commands can get in meanwhile.
    const int ready = select(highest + 1, &in, &out, nullptr, &wait);
    if (ready > 0 && FD_ISSET(wakeFd, &in)) {
        // Reading resets the counter to zero; left alone, it would make every later select return
        // at once.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
    }
    // A timeout (0) is processed as well, but after an error (-1) the sets mean nothing. The
    // connection is checked again because the lock was free during the wait, and once more after
    // processing, which may itself have closed it.
    if (ready >= 0 && up) {
        std::lock_guard<std::mutex> hold(sessionLock);
        if (irc_is_connected(session))
            irc_process_select_descriptors(session, &in, &out);
        if (!irc_is_connected(session))
            connectionEnded();
    }
    loopPasses.fetch_add(1, std::memory_order_acq_rel);
}

// Under the session lock. At most one attempt per retryMs, whatever the window asks.
void IrcSession::connectIfDue()
{
    if (!wanted.load(std::memory_order_acquire) || irc_is_connected(session) || clock() < nextAttempt)
        return;
    // Set before the attempt, so that one failing at once also waits its turn.
    nextAttempt = clock() + retryMs;
    // Brings the session back to its unconnected state, which irc_connect requires.
    irc_disconnect(session);
    std::string asNick = nickname();
    if (asNick.empty())
        asNick = "QVPlayer";
    beforeTopic = true;
    reachedServer = false;
    // Clears a quit left from an earlier connection, which would otherwise hide this one's
    // failure.
    quitting.store(false, std::memory_order_release);
    // A non-zero result is an immediate failure. Zero only means the attempt has begun: later
    // passes complete it, and onConnect follows once the server has accepted the login.
    if (irc_connect(session, where.host.c_str(), static_cast<unsigned short>(where.port), nullptr, asNick.c_str(),
                    userName.c_str(), userName.c_str())) {
        const int error = irc_errno(session);
        logPrint("Connect: %s\n", irc_strerror(error));
        appendLine(failureLine("Connect", error));
        return;
    }
    // Set as soon as an attempt is under way, so it does not yet mean that the server was reached.
    live.store(true, std::memory_order_release);
}

// Under the session lock: the connection failed or was lost (a line, and the next attempt retryMs from now), or a
// quit ended it (no line, and a new request may connect at once).
void IrcSession::connectionEnded()
{
    live.store(false, std::memory_order_release);
    if (stopping.load(std::memory_order_acquire))
        return;
    // Reads and clears the flag in one step, so a quit silences one ending only.
    if (quitting.exchange(false, std::memory_order_acq_rel)) {
        nextAttempt = 0;
        return;
    }
    nextAttempt = clock() + retryMs;
    const int error = irc_errno(session);
    // reachedServer tells a lost connection from an attempt that never got through.
    logPrint("%s: %s\n", reachedServer ? "Disconnected" : "Connect", irc_strerror(error));
    appendLine(failureLine(reachedServer ? "Disconnected" : "Connect", error));
}

void IrcSession::onConnect()
{
    // The channel can be joined only after login, so this is where it happens rather than in
    // connectIfDue.
    reachedServer = true;
    if (irc_cmd_join(session, where.channel.c_str(), nullptr)) {
        const int error = irc_errno(session);
        logPrint("Join: %s\n", irc_strerror(error));
        appendLine(failureLine("Join", error));
    }
}

void IrcSession::onNumeric(unsigned code, const char** params, unsigned count)
{
    switch (code) {
    case LIBIRC_RFC_RPL_TOPIC:
        // The reply's parameters are the client's nick, the channel and the topic.
        if (count >= 3) {
            appendLine(L"#c:afa#" + ircText(params[2]) + L"#c#\n");
            beforeTopic = false;
        }
        break;
    case LIBIRC_RFC_ERR_NICKNAMEINUSE:
    case LIBIRC_RFC_ERR_NICKCOLLISION: onNickInUse(); break;
    case LIBIRC_RFC_RPL_NAMREPLY:
        if (count >= 1) {
            // The names are the last parameter, separated by spaces. The loop jumps from the start
            // of a name to the next space: "ann  @bob" counts at 0 and 5, so a double space adds
            // no name. One list may take several replies, hence the running count and the joined
            // text.
            const std::string names = params[count - 1];
            for (size_t at = 0; (at = names.find_first_not_of(' ', at)) != std::string::npos;
                 at = names.find(' ', at))
                ++namesCounted;
            if (collectNames)
                collectedNames += (collectedNames.empty() ? "" : " ") + names;
        }
        break;
    case LIBIRC_RFC_RPL_ENDOFNAMES:
        // Only a request that asked for collecting prints the list; the count below is published
        // either way.
        if (collectNames) {
            appendLine(ircText(collectedNames) + L"\n");
            collectedNames.clear();
            collectNames = false;
        }
        users.store(namesCounted, std::memory_order_release);
        // Starts the next list from zero, otherwise its names would be added to this one's.
        namesCounted = 0;
        break;
    default: break;
    }
}

// Random digits after the nick until the server takes it.
void IrcSession::onNickInUse()
{
    std::string next;
    {
        // The nick is shared with the window through nickname() and setNickname(). Digits pile up
        // with each refusal: "Ann" with a draw of 12345 becomes "Ann2345", and a further draw of 7
        // makes it "Ann23457".
        std::lock_guard<std::mutex> hold(logLock);
        nick += std::to_string(rand15() % 10000);
        next = nick;
    }
    nickEdits.fetch_add(1, std::memory_order_acq_rel);
    // This runs inside a callback with the session lock held, so it calls libircclient directly;
    // command() would lock the same mutex again. Without a connection the next pass may reconnect
    // at once under the new nick.
    if (irc_is_connected(session))
        irc_cmd_nick(session, next.c_str());
    else
        nextAttempt = 0;
}

std::wstring IrcSession::eventText(const std::wstring& text) const
{
    // The caller passes a reference to a member, and the copy is made under the lock because
    // setEventTexts may replace it from another thread.
    std::lock_guard<std::mutex> hold(logLock);
    return text;
}

void IrcSession::requestConnection()
{
    // Once per request, not per frame: a due retry is seen by the thread's own pass within a second.
    if (!wanted.exchange(true, std::memory_order_acq_rel))
        wake();
}

template <class Send>
bool IrcSession::command(Send send)
{
    // `send` runs under the session lock and returns 0 for success, as libircclient's commands do.
    // True means the command was accepted for sending, not that the server has acted on it. The
    // wake-up ends a wait begun before there was anything to write, so the text need not wait for
    // the timeout.
    bool sent = false;
    {
        std::lock_guard<std::mutex> hold(sessionLock);
        sent = session && send() == 0;
    }
    wake();
    return sent;
}

void IrcSession::quit(const char* reason)
{
    // Cleared first, so that the thread does not reconnect when the connection closes.
    wanted.store(false, std::memory_order_release);
    command([&] {
        if (!irc_is_connected(session))
            return 1;
        // Set under the lock that connectionEnded also runs under, so the ending cannot be seen
        // before the flag.
        quitting.store(true, std::memory_order_release);
        return irc_cmd_quit(session, reason);
    });
}

bool IrcSession::message(const std::string& target, const std::string& text)
{
    // Adds nothing to the log; showing the player's own text is left to the caller.
    return command([&] { return irc_cmd_msg(session, target.c_str(), text.c_str()); });
}

bool IrcSession::action(const std::string& target, const std::string& text)
{
    return command([&] { return irc_cmd_me(session, target.c_str(), text.c_str()); });
}

bool IrcSession::changeNick(const std::string& newNick)
{
    // Sends the request only; the stored nick changes through setNickname.
    return command([&] { return irc_cmd_nick(session, newNick.c_str()); });
}

bool IrcSession::askNames(bool collect)
{
    return command([&] {
        // Set under the session lock, which onNumeric also holds, so the reply cannot be handled
        // before the flag is up.
        if (collect)
            collectNames = true;
        return irc_cmd_names(session, where.channel.c_str());
    });
}

bool IrcSession::askTopic()
{
    // A null topic asks for the current one instead of setting it; the answer arrives in
    // onNumeric.
    return command([&] { return irc_cmd_topic(session, where.channel.c_str(), nullptr); });
}

void IrcSession::setEventTexts(std::wstring joined, std::wstring parted, std::wstring nowKnownAs)
{
    std::lock_guard<std::mutex> hold(logLock);
    joinedText = std::move(joined);
    partedText = std::move(parted);
    nowKnownAsText = std::move(nowKnownAs);
}

void IrcSession::appendLine(std::wstring line)
{
    std::lock_guard<std::mutex> hold(logLock);
    // The oldest lines go first once there are more than maxLines. The change counter rises inside
    // the lock, together with the log it describes.
    log.push_back(std::move(line));
    while (log.size() > maxLines)
        log.pop_front();
    changes.fetch_add(1, std::memory_order_acq_rel);
}

size_t IrcSession::lineCount() const
{
    std::lock_guard<std::mutex> hold(logLock);
    return log.size();
}

std::wstring IrcSession::joinedLog() const
{
    std::lock_guard<std::mutex> hold(logLock);
    // No separator is added, as the lines carry their own line ends.
    std::wstring joined;
    for (const std::wstring& line : log)
        joined += line;
    return joined;
}

std::string IrcSession::nickname() const
{
    std::lock_guard<std::mutex> hold(logLock);
    return nick;
}

void IrcSession::setNickname(std::string newNick)
{
    // Only stores the nick, for the next connection attempt to use; a live connection needs
    // changeNick.
    std::lock_guard<std::mutex> hold(logLock);
    nick = std::move(newNick);
}

IrcSession* ircSession() { return processSession.get(); }

IrcSession& startIrcSession(IrcSession::Clock clock)
{
    // A later call returns the running session and ignores its clock.
    if (!processSession) {
        IrcServer server{configSettings.sServer, configSettings.iPort, configSettings.sChannel};
        // Gives "Steam1212" or "QV1212", which connectIfDue passes as both user name and real
        // name.
        const std::string user = (processOptions.storeFrontBuild ? "Steam" : "QV") + std::to_string(1212);
        processSession = std::make_unique<IrcSession>(std::move(server), user, clock);
    }
    return *processSession;
}

// Waits for the session's thread to end; afterwards ircSession() returns null until a new start.
void endIrcSession() { processSession.reset(); }
