// The community chat's one IRC session: its thread, its log and the commands the chat window gives.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/threads.h"

struct irc_session_s;

// Where the chat goes: host, port and channel (config.cfg's irc section).
struct IrcServer {
    std::string host;
    int port = 6667;
    std::string channel;
};

// The session owns a thread that connects, reads the server and runs libircclient's callbacks, which turn IRC
// events into rich-text lines of the log. The main thread (the chat window) reads the log and sends commands.
//
// Locks: the session lock guards every call into libircclient (which has no lock of its own); the thread holds it
// while the callbacks run. The log lock guards the log, the nickname and the counts; it may be taken while the
// session lock is held, never the other way round.
class IrcSession {
public:
    // Milliseconds of a steady clock; tests give a clock of their own.
    using Clock = uint64_t (*)();
    // A failed or lost connection is tried again no sooner than this.
    static constexpr uint64_t retryMs = 5000;
    // The log keeps this many lines; a new line drops the oldest.
    static constexpr size_t maxLines = 100;

    // Starts the thread, which connects once asked to (`requestConnection`). `userName`: the login's user name.
    IrcSession(IrcServer server, std::string userName, Clock clock = nullptr);
    // Disconnects and joins the thread.
    ~IrcSession();
    IrcSession(const IrcSession&) = delete;
    IrcSession& operator=(const IrcSession&) = delete;

    // --- Main thread ---
    // Asks for a connection; the thread connects when none is up and the last attempt is retryMs old.
    void requestConnection();
    // True from the start of a connection until it ends (or a quit was sent on it).
    bool connected() const { return live.load(std::memory_order_acquire) && !quitting.load(std::memory_order_acquire); }
    // Sends QUIT with the reason and asks for no new connection until the next request.
    void quit(const char* reason);
    // Commands on the session; each is sent within one pass of the thread. False when libircclient refused it.
    bool message(const std::string& target, const std::string& text);
    bool action(const std::string& target, const std::string& text);
    bool changeNick(const std::string& nick);
    // Asks for the channel's names; with `collect` they are shown as one line once they all arrived.
    bool askNames(bool collect);
    bool askTopic();
    // The texts of join, part and nick-change lines (translated by the window).
    void setEventTexts(std::wstring joined, std::wstring parted, std::wstring nowKnownAs);

    // --- Any thread ---
    void appendLine(std::wstring line);
    // Raised by each new line.
    unsigned logChanges() const { return changes.load(std::memory_order_acquire); }
    size_t lineCount() const;
    // The connection's topic has not come yet (the server sends it with the join).
    bool topicPending() const { return beforeTopic.load(std::memory_order_acquire); }
    std::wstring joinedLog() const;
    // The channel's users after the last end of a names list.
    unsigned userCount() const { return users.load(std::memory_order_acquire); }
    std::string nickname() const;
    void setNickname(std::string nick);
    // Raised when the session itself changed the nickname (a nick in use got digits), for the window's field.
    unsigned nickChanges() const { return nickEdits.load(std::memory_order_acquire); }
    const IrcServer& server() const { return where; }
    // Passes of the thread's loop so far (tests wait on it).
    uint64_t passes() const { return loopPasses.load(std::memory_order_acquire); }
    // Wakes the thread for a pass (after a command, a request, or a test's clock step).
    void wake() const;

private:
    struct Callbacks;
    void run();
    void pass();
    void connectIfDue();
    void connectionEnded();
    void onConnect();
    void onNumeric(unsigned code, const char** params, unsigned count);
    void onNickInUse();
    // A copy of one of the event texts, taken under the log lock.
    std::wstring eventText(const std::wstring& text) const;
    // A command under the session lock, then a wake so that the thread sends it.
    template <class Send>
    bool command(Send send);

    const IrcServer where;
    const std::string userName;
    const Clock clock;
    irc_session_s* session = nullptr;
    int wakeFd = -1;

    std::mutex sessionLock;
    uint64_t nextAttempt = 0;  // thread, under the session lock
    bool reachedServer = false; // the connect callback came on this connection
    // Server notices and join lines are hidden until the topic arrives; the window reads it too.
    std::atomic<bool> beforeTopic{true};
    bool collectNames = false;
    unsigned namesCounted = 0;
    std::string collectedNames;

    mutable std::mutex logLock;
    std::deque<std::wstring> log;
    std::string nick;
    std::wstring joinedText, partedText, nowKnownAsText;

    std::atomic<unsigned> changes{0}, users{0}, nickEdits{0};
    std::atomic<bool> wanted{false}, live{false}, quitting{false}, stopping{false};
    std::atomic<uint64_t> loopPasses{0};
    ThreadHandle thread;
};

// The process's session, made by the first chat window (null before). Main thread.
IrcSession* ircSession();
// Makes the session with config.cfg's server when there is none yet (on `clock`, null: the steady clock), and
// returns it.
IrcSession& startIrcSession(IrcSession::Clock clock = nullptr);
// Ends the session at program exit: disconnects and joins its thread. Nothing when none was made.
void endIrcSession();
