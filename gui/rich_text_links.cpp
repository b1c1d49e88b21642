// The actions behind rich-text links: the script hook table, checked web addresses and the explorer's pages.
#include "gui/rich_text_links.h"

#include <angelscript.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// Hook name to client function. Written by scripts, read by clicks; never both at once (the GUI thread rule).
std::map<std::wstring, asIScriptFunction*> linkHookTable;

} // namespace

void hookLinkFunction(const std::wstring& name, const std::wstring& function)
{
    if (name.empty() || !scriptState.clientEngine)
        return;
    FunctionHook hook;
    hook.parseFromScript(toNarrow(function).c_str(), asGetActiveContext());
    if (asIScriptFunction* found = hook.getFunctionId("void", scriptState.clientEngine, "(string@)"))
        linkHookTable[name] = found;
}

void runLinkHook(const std::wstring& name, const wchar_t* argument)
{
    const auto found = linkHookTable.find(name);
    if (found == linkHookTable.end())
        return;
    SpareContext spare(false);
    asIScriptContext* context = spare.get();
    if (!context || context->Prepare(found->second) < 0)
        return;
    ScriptString* text = argument ? new ScriptString(argument) : nullptr;
    context->SetArgObject(0, text); // a handle argument takes its own reference
    if (text)
        text->release();
    runScript(context);
}

void clearLinkHooks() { linkHookTable.clear(); }
std::size_t linkHookCount() { return linkHookTable.size(); }

// --- Web addresses ---

namespace {

bool startsWith(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isAsciiAlnum(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }

// Labels of letters, digits and inner hyphens (non-ASCII letters allowed for international names), split by dots.
bool isHostName(std::wstring_view host)
{
    if (host.empty() || host.front() == L'.' || host.back() == L'.')
        return false;
    std::size_t labelStart = 0;
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == L'.') {
            if (i == labelStart || host[labelStart] == L'-' || host[i - 1] == L'-')
                return false;
            labelStart = i + 1;
            continue;
        }
        const wchar_t c = host[i];
        if (!isAsciiAlnum(c) && c != L'-' && c < 0x80)
            return false;
    }
    return true;
}

bool isBracketedIpv6(std::wstring_view host)
{
    if (host.size() < 4 || host.front() != L'[' || host.back() != L']')
        return false;
    for (const wchar_t c : host.substr(1, host.size() - 2))
        if (!(c == L':' || c == L'.' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') ||
              (c >= L'A' && c <= L'F')))
            return false;
    return true;
}

bool isPort(std::wstring_view digits)
{
    if (digits.empty() || digits.size() > 5)
        return false;
    unsigned port = 0;
    for (const wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return false;
        port = port * 10 + unsigned(c - L'0');
    }
    return port <= 65535;
}

// The authority: no user part (an "@" hides the real host from the reader), a host, an optional port.
bool isAuthority(std::wstring_view authority)
{
    if (authority.find(L'@') != std::wstring_view::npos)
        return false;
    const std::size_t close = authority.rfind(L']');
    const std::size_t colon = authority.rfind(L':');
    if (colon != std::wstring_view::npos && (close == std::wstring_view::npos || colon > close)) {
        if (!isPort(authority.substr(colon + 1)))
            return false;
        authority = authority.substr(0, colon);
    }
    return authority.front() == L'[' ? isBracketedIpv6(authority) : isHostName(authority);
}

// A scheme of its own: letters first, then letters, digits, '+', '-', '.', then ':' not followed by a digit (so
// "example.com:8080" is a host and port, not a scheme).
bool hasOwnScheme(std::wstring_view address)
{
    const std::size_t colon = address.find(L':');
    if (colon == 0 || colon == std::wstring_view::npos)
        return false;
    if (!((address[0] >= L'a' && address[0] <= L'z') || (address[0] >= L'A' && address[0] <= L'Z')))
        return false;
    for (const wchar_t c : address.substr(0, colon))
        if (!isAsciiAlnum(c) && c != L'+' && c != L'-' && c != L'.')
            return false;
    return colon + 1 >= address.size() || address[colon + 1] < L'0' || address[colon + 1] > L'9';
}

bool spawnDetached(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Twice forked, so the opener is nobody's child here and leaves no zombie; the middle child only forks and
    // exits, and is reaped at once.
    const pid_t middle = fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        const pid_t opener = fork();
        if (opener == 0) {
            execvp(argv[0], argv.data());
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProgramSpawner webLinkSpawner = spawnDetached;

} // namespace

bool isOpenableWebAddress(std::wstring_view address)
{
    std::size_t schemeEnd = 0;
    if (startsWith(address, L"http://"))
        schemeEnd = 7;
    else if (startsWith(address, L"https://"))
        schemeEnd = 8;
    else
        return false;
    for (const wchar_t c : address)
        if (c <= L' ' || c == 0x7F)
            return false;
    const std::wstring_view rest = address.substr(schemeEnd);
    const std::size_t end = rest.find_first_of(L"/?#");
    const std::wstring_view authority = rest.substr(0, end);
    return !authority.empty() && isAuthority(authority);
}

std::wstring linkAddressFromTag(const std::wstring& address)
{
    if (startsWith(address, L"http://") || startsWith(address, L"https://") || hasOwnScheme(address))
        return address;
    return L"http://" + address;
}

bool openWebAddress(const std::wstring& address)
{
    if (!isOpenableWebAddress(address)) {
        // The address came from a text anyone may have written: no control character reaches the log.
        std::wstring shown = address;
        for (wchar_t& c : shown)
            if (c < L' ' || c == 0x7F)
                c = L'?';
        logError("Link Error: refusing to open '%s'\n", toNarrow(shown).c_str());
        return false;
    }
    return webLinkSpawner({"xdg-open", toNarrow(address)});
}

void setWebLinkSpawner(ProgramSpawner spawner) { webLinkSpawner = spawner ? spawner : spawnDetached; }

namespace {
RichTextExplorerLink noExplorer;
}
UpwardLink<RichTextExplorerLink> richTextExplorerLink("richTextExplorerLink", "net", noExplorer);
