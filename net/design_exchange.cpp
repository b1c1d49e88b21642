// The design exchange's list reader, download names and addresses.
#include "net/internal/design_exchange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "foundation/text_convert.h"

namespace {

// Turns text from the design exchange into designs, file names and addresses. readDesignList cuts
// a reply into lines and fields with split and hands each key and value to readField, which
// converts numbers through readNumber. The remaining public functions each work on a single string
// and share only small character helpers. The pieces from split are views, so the text must
// outlive them; empty pieces are kept, so "a||b" cut at the bar gives three and an empty text
// gives one.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Reads the number at the start and ignores what follows: "12x" gives 12. A leading space or plus
// sign is not skipped, so such a text gives 0.
template <class Number>
Number readNumber(std::string_view text)
{
    Number value{};
    std::from_chars(text.data(), text.data() + text.size(), value); // no number, or too large: stays 0
    return value;
}

// Changes A to Z only; other bytes pass unchanged, whatever the locale.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// One field into the design or the page counts; unknown keys are passed over.
void readField(std::string_view key, std::string_view value, OnlineDesign& design, bool& ratedCount, int& total,
               int& perPage)
{
    // The rating counts as rated from an rc of 3 upwards. tt and pp describe the whole list, not
    // this design, so the last line that carries them decides.
    if (key == "i")
        design.id = readNumber<uint32_t>(value);
    else if (key == "n")
        design.name = toWide(value);
    else if (key == "c")
        design.number = readNumber<int64_t>(value);
    else if (key == "r")
        design.rating = readNumber<float>(value);
    else if (key == "rc")
        ratedCount = readNumber<int>(value) > 2;
    else if (key == "a")
        design.author = toWide(value);
    else if (key == "ai")
        design.authorId = readNumber<int>(value);
    else if (key == "t")
        for (const std::string_view tag : split(value, ','))
            design.tags.push_back(toWide(tag));
    else if (key == "tt")
        total = readNumber<int>(value);
    else if (key == "pp")
        perPage = readNumber<int>(value);
}

// Slashes, colons, control characters and bytes outside ASCII fail here, and plainDownloadName
// leaves them out.
bool isKept(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_' || c == '.';
}

// The prefix must be given in lower case, because only the text's characters are lowered.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

// Appends the designs that have a name and returns the number of pages. A line without a name adds
// no design, but its page counts still apply. When an author appears twice, the later id replaces
// the earlier one.
unsigned readDesignList(const std::string& body, std::vector<OnlineDesign>& designs,
                        std::map<std::string, int>& authors)
{
    // With these defaults a reply that gives no counts makes one page.
    int total = 1, perPage = 1;
    for (const std::string_view line : split(body, '\n')) {
        OnlineDesign design;
        bool rated = false;
        for (const std::string_view field : split(line, '|')) {
            const std::size_t equals = field.find('=');
            // Passes over a field with no equals sign, no key or no value, so "n=" leaves the name
            // empty.
            if (equals == std::string_view::npos || equals == 0 || equals + 1 >= field.size())
                continue;
            readField(field.substr(0, equals), field.substr(equals + 1), design, rated, total, perPage);
        }
        design.rated = rated;
        if (design.name.empty())
            continue;
        // Has to come before the push, which moves the author's text out of the design.
        authors[lowerAscii(toNarrow(design.author))] = design.authorId;
        designs.push_back(std::move(design));
    }
    if (total < 1 || perPage < 1)
        return 0;
    // Rounds up: 41 designs at 20 a page give (41 + 19) / 20 = 3 pages. The sum is 64-bit, so a
    // total near the int limit does not overflow.
    return unsigned((int64_t(total) + perPage - 1) / perPage);
}

// Reduces an offered name to a bare file name ending in .xml: "../a:b.xml" becomes "ab.xml" and
// "design" becomes "design.xml". If only dots, spaces or dropped characters remain, the result is
// empty.
std::string plainDownloadName(const std::string& offered)
{
    const std::size_t slash = offered.find_last_of("/\\");
    std::string name;
    for (const char c : slash == std::string::npos ? offered : offered.substr(slash + 1))
        if (isKept(c))
            name.push_back(c);
    const std::size_t first = name.find_first_not_of(". ");
    if (first == std::string::npos)
        return {};
    name = name.substr(first, std::min<std::size_t>(name.find_last_not_of(". ") - first + 1, 120));
    // The cut at 120 characters can leave a dot or space at the end, so the end is trimmed again.
    // The first character is neither, so a last one is found.
    const std::size_t last = name.find_last_not_of(". ");
    name.resize(last + 1);
    if (name.size() < 4 || !startsWithNoCase(std::string_view(name).substr(name.size() - 4), ".xml"))
        name += ".xml";
    return name;
}

// A scheme already in the host wins over the one passed in. Trailing slashes go, so that a path
// beginning with a slash can be appended.
std::string exchangeSiteUrl(const std::string& host, const char* scheme)
{
    std::string url = host;
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://"))
        url = std::string(scheme) + "://" + url;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// Takes the length because the line need not end in a zero. Only a quoted name is recognised; a
// missing closing quote gives an empty result.
std::string dispositionFileName(const char* line, std::size_t length)
{
    const std::string_view header(line, length);
    if (!startsWithNoCase(header, "content-disposition"))
        return {};
    const std::size_t at = header.find("filename=\"");
    if (at == std::string_view::npos)
        return {};
    // 10 is the length of the searched text, with its equals sign and opening quote.
    const std::size_t start = at + 10;
    const std::size_t end = header.find('"', start);
    if (end == std::string_view::npos)
        return {};
    return std::string(header.substr(start, end - start));
}

// The marker alone decides whether the login failed, so failed can be true with an empty text when
// only blanks follow it.
std::string loginErrorIn(const std::string& reply, bool& failed)
{
    static const std::string marker = "#ff0000;\"><b>";
    const std::size_t at = reply.find(marker);
    failed = at != std::string::npos;
    if (!failed)
        return {};
    const std::size_t start = at + marker.size();
    const std::size_t end = reply.find("</b>", start);
    // Without a closing tag the rest of the reply is taken.
    std::string text = reply.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const char* const blanks = " \t\n\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
