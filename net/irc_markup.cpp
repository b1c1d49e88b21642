// What IRC texts look like in the chat log's rich text: nick colours, escaped server texts and web links.
#include "net/internal/irc_markup.h"

#include <regex>

#include "foundation/markup_text.h"
#include "foundation/text_convert.h"

namespace {

const char* const nickColours[] = {"759CA6", "8675A6", "A87590", "A67577", "7DA675", "75A685"};

// Web addresses as people write them in chat; the last character may not be punctuation, so that a full stop or a
// comma after an address stays outside it.
const std::wregex& linkPattern()
{
    static const std::wregex pattern(
        L"\\b(?:(?:https?|ftp)://|www\\.|ftp\\.)(?:\\([-A-Za-z0-9+&@#/%=~_|$?!:,.]*\\)|[-A-Za-z0-9+&@#/%=~_|$?!:,.])*"
        L"(?:\\([-A-Za-z0-9+&@#/%=~_|$?!:,.]*\\)|[A-Za-z0-9+&@#/%=~_|$])",
        std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
    return pattern;
}

// An address inside a link tag: the tag's grammar has no escape, so a '#' (the start of a fragment) would end the
// tag early and let the rest of the address be read as markup. It goes in percent-encoded instead.
std::wstring tagAddress(std::wstring_view address)
{
    std::wstring out;
    out.reserve(address.size());
    for (const wchar_t c : address) {
        if (c == L'#')
            out += L"%23";
        else
            out += c;
    }
    return out;
}

}

const char* ircNickColourCode(std::string_view nick)
{
    if (nick.empty())
        return nickColours[0];
    const unsigned sum = unsigned(static_cast<unsigned char>(nick.front())) +
                         unsigned(static_cast<unsigned char>(nick.back()));
    return nickColours[sum % std::size(nickColours)];
}

std::wstring ircNickColour(std::string_view nick)
{
    std::wstring out = L"#c:";
    for (const char* c = ircNickColourCode(nick); *c; ++c)
        out += wchar_t(*c);
    return out + L"#" + ircText(nick) + L"#c#";
}

std::wstring ircText(std::string_view text) { return escapeHashes(toWide(text)); }

std::wstring ircTextWithLinks(std::string_view text)
{
    const std::wstring wide = toWide(text);
    std::wstring out;
    size_t done = 0;
    for (std::wsregex_iterator it(wide.begin(), wide.end(), linkPattern()), end; it != end; ++it) {
        const std::wsmatch& match = *it;
        const size_t at = size_t(match.position(0));
        out += escapeHashes(std::wstring_view(wide).substr(done, at - done));
        const std::wstring address = match.str(0);
        out += L"#c:link##link:u:" + tagAddress(address) + L"#" + escapeHashes(address) + L"#link##c#";
        done = at + address.size();
    }
    out += escapeHashes(std::wstring_view(wide).substr(done));
    return out;
}
