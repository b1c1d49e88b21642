// Path building and the case-insensitive file name fallback.
#include "foundation/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

// Linux paths are bytes: the UTF-8 text goes to the file system unchanged.
namespace fs = std::filesystem;

namespace {

// Only ASCII letters fold; the bytes of other UTF-8 characters must match exactly, so É and é stay
// different.
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first, since std::equal gets no end for b here and would read past a
    // shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerChar(x) == lowerChar(y); });
}

bool exists(const std::string& path)
{
    // With an error code the query reports a failure as false instead of throwing.
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// The entry of `folder` whose name equals `name` without regard to case, first in byte order.
std::optional<std::string> matchEntry(std::string_view folder, std::string_view name)
{
    const std::string dir = folder.empty() ? std::string(".") : normalisePath(folder);
    std::optional<std::string> best;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(dir), ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        // Directory order is unspecified, so the smallest name is kept to make the result
        // repeatable: README beats Readme, as E (69) sorts before e (101).
        if (equalNoCase(candidate, name) && (!best || candidate < *best))
            best = std::move(candidate);
    }
    return best;
}

}

std::string normalisePath(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string head = normalisePath(folder);
    std::string tail = normalisePath(name);
    if (head.empty())
        return tail;
    if (tail.empty())
        return head;
    // A lone slash is kept so that the root survives: "/" and "a" give "/a", while "a//" and "/b"
    // give "a/b".
    while (head.size() > 1 && head.back() == '/')
        head.pop_back();
    size_t skip = 0;
    while (skip < tail.size() && tail[skip] == '/')
        ++skip;
    if (head.back() != '/')
        head += '/';
    return head + tail.substr(skip);
}

std::string_view pathFolder(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash); // a file in the root keeps "/" as its folder
}

std::string_view pathFileName(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> findInFolderNoCase(std::string_view folder, std::string_view name)
{
    const std::string exact = joinPath(folder, name);
    if (exists(exact))
        return exact;
    const std::optional<std::string> best = matchEntry(folder, name);
    if (!best)
        return std::nullopt;
    return joinPath(folder, *best);
}

std::string resolvePathNoCase(std::string_view path)
{
    const std::string normal = normalisePath(path);
    if (normal.empty() || exists(normal))
        return normal;
    const std::string_view name = pathFileName(normal);
    if (name.empty())
        return normal;
    // Only the last part is matched without regard to case; the folder must exist as spelled. With
    // no match the normalised path comes back, so a result does not prove that the file exists.
    return findInFolderNoCase(pathFolder(normal), name).value_or(normal);
}

bool fileExistsNoCase(std::string_view path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::path(resolvePathNoCase(path)), ec);
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> findPathNoCase(const std::string& folder, std::string_view relative)
{
    // Plain concatenation: the folder must bring its own closing slash for this first try.
    std::string path = folder + std::string(relative);
    if (exists(path))
        return path;
    path = folder;
    std::size_t start = 0;
    // Each part is resolved against the path built so far, an exact spelling first. With
    // data/a.txt in Mods/x/, the text Data/A.txt first becomes Mods/x/data, then
    // Mods/x/data/a.txt. The walk never goes back to try another folder.
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string part(relative.substr(start, end - start));
        start = end + 1;
        if (part.empty())
            continue;
        if (!path.empty() && path.back() != '/')
            path += '/';
        if (exists(path + part)) {
            path += part;
            continue;
        }
        std::optional<std::string> entry = matchEntry(path, part);
        if (!entry)
            return std::nullopt;
        path += *entry;
    }
    // Splitting drops a closing slash; it is put back so that the result keeps the form asked for.
    if (!relative.empty() && relative.back() == '/')
        path += '/';
    return path;
}

bool isPlainFileName(std::string_view name)
{
    // The explicit length 3 keeps the NUL in the set; taken as a C string, the literal would end
    // before it.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == name.npos;
}
