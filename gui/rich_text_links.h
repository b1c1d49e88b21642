// What the links of rich text do when clicked: the hook table that scripts fill, web addresses (checked, then
// handed to the desktop's opener) and the online explorer's pages.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "foundation/upward_link.h"

// --- Script hooks. The table maps a hook name to a function of the client engine. ---

// "void hookLink(const string &, const string &)": `function` is "module::function" or "function" (the calling
// script's module), declared "void f(string@)". An empty name, or a function not found, changes nothing.
// Client scripts' threads; the table is read by clicks on the main thread, which never runs while the GUI worker
// does (the GUI thread rule).
void hookLinkFunction(const std::wstring& name, const std::wstring& function);
// Runs the hook's function with the argument (null: a null handle) on the calling thread's spare client context.
// Nothing when the name has no entry; the outcome is not examined.
void runLinkHook(const std::wstring& name, const wchar_t* argument);
// The function ids die with the client engine: emptied when it is released, so that a stale id never calls into
// the next session's engine.
void clearLinkHooks();
std::size_t linkHookCount();

// --- Web addresses ---

// True for an "http://" or "https://" address whose host is a name, an IPv4 or a bracketed IPv6 address (with an
// optional port) and whose rest holds no blank or control character.
bool isOpenableWebAddress(std::wstring_view address);
// What a link tag makes of an address: kept when it names a scheme of its own ("https://" stays, and so does
// "file:" or "javascript:", so that opening refuses it), else "http://" in front.
std::wstring linkAddressFromTag(const std::wstring& address);
// Opens a checked address with "xdg-open <address>" (an argument vector, no shell, the address in UTF-8); any other
// address is refused and logged as "Link Error: refusing to open '<address>'". True when it was handed on.
bool openWebAddress(const std::wstring& address);
// Starts a program by argument vector without waiting for it; true when it started. Tests record instead.
using ProgramSpawner = bool (*)(const std::vector<std::string>& arguments);
// Null restores the real spawner.
void setWebLinkSpawner(ProgramSpawner spawner);

// --- The online explorer, which the network library provides. ---
class RichTextExplorerLink {
public:
    virtual ~RichTextExplorerLink() = default;
    // Shows the explorer (made on first use) at page `page` of its design list. Main thread.
    virtual void openDesignPage(unsigned page) {}
};
extern UpwardLink<RichTextExplorerLink> richTextExplorerLink;
