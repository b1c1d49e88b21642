// The first failure of the interface's scripts in a game, waiting for the frame that shows it.
#include "script/interface_script_faults.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex faultLock; // guards `waiting` and `kept`; taken when a failure is noted or `pending` says one waits
std::string waiting;
bool kept = false; // a failure of this game was kept (and maybe shown already)
std::atomic<bool> pending{false};

} // namespace

void noteInterfaceScriptFault(const char* section, int line, const char* text)
{
    std::lock_guard<std::mutex> hold(faultLock);
    if (kept)
        return;
    kept = true;
    waiting = section && *section ? section : "(script)";
    if (line > 0)
        waiting += " line " + std::to_string(line);
    waiting += ": ";
    waiting += text ? text : "";
    pending.store(true, std::memory_order_release);
}

bool takeInterfaceScriptFault(std::string& report)
{
    if (!pending.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> hold(faultLock);
    report = std::move(waiting);
    waiting.clear();
    pending.store(false, std::memory_order_release);
    return true;
}

void forgetInterfaceScriptFault()
{
    std::lock_guard<std::mutex> hold(faultLock);
    waiting.clear();
    kept = false;
    pending.store(false, std::memory_order_release);
}
