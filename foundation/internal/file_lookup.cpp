// Case-insensitive path lookups over std::filesystem, by path only.
#include "foundation/internal/file_lookup.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Finds a path on disk even when its letter case differs. findPathNoCase tries the exact path
// first, then rebuilds it one component at a time, and has matchEntry scan a folder only where the
// exact spelling is absent. No state is kept between calls.
bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// The entry of `folder` whose name equals `name` without regard to case, first in byte order.
std::optional<std::string> matchEntry(const std::string& folder, const std::string& name)
{
    const std::string wanted = lowerAscii(name);
    std::optional<std::string> best;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, so the result is empty; an error partway
    // keeps the best match so far.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        // Directory order is unspecified, so keeping the smallest name makes the choice
        // repeatable.
        if (lowerAscii(entry) == wanted && (!best || entry < *best))
            best = std::move(entry);
    }
    return best;
}

}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string forwardSlashes(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string withoutTrailingSlashes(std::string path)
{
    // The size test keeps a lone "/" and also guards back() against empty text.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> findPathNoCase(const std::string& folder, std::string_view relative)
{
    std::string path = folder + std::string(relative);
    if (exists(path))
        return path;
    path = folder;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string part(relative.substr(start, end - start));
        // Advances before the empty-part test, so "a//b" steps over the gap instead of looping on
        // it.
        start = end + 1;
        if (part.empty())
            continue;
        if (!path.empty() && path.back() != '/')
            path += '/';
        // The exact name wins even over one that sorts earlier: with "Data" and "data" on disk,
        // "data" stays "data".
        if (exists(path + part)) {
            path += part;
            continue;
        }
        std::optional<std::string> entry = matchEntry(path, part);
        if (!entry)
            return std::nullopt;
        path += *entry;
    }
    // Splitting loses a final '/', so it is put back.
    if (!relative.empty() && relative.back() == '/')
        path += '/';
    return path;
}
