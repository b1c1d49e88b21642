// config.cfg: parsing its lines, looking keys up, and writing the file back in canonical order.
#include "foundation/config_file.h"

#include <irrlicht/IReadFile.h>
#include <irrlicht/IWriteFile.h>

#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

namespace {

// The line without its "//" comment (a value cannot contain "//"), trimmed of blanks, tabs and the CR of a CR LF
// file.
std::string meaningfulPart(std::string_view line)
{
    return std::string(trimBlanks(line.substr(0, line.find("//"))));
}

bool isSectionLine(const std::string& line) { return line.front() == '[' && line.back() == ']'; }

// Splits "key = value" at the first '='; false when the '=' is missing, first or last, or a side is empty.
bool splitKeyLine(const std::string& line, std::string& key, std::string& value)
{
    const size_t at = line.find('=');
    if (at == std::string::npos || at == 0 || at + 1 == line.size())
        return false;
    key = trimBlanks(std::string_view(line).substr(0, at));
    value = trimBlanks(std::string_view(line).substr(at + 1));
    return !key.empty() && !value.empty();
}

std::string wholeFile(irr::io::IReadFile* file)
{
    const long size = file->getSize();
    if (size <= 0 || !file->seek(0))
        return {};
    std::string bytes(size_t(size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const irr::s32 n = file->read(bytes.data() + got, irr::u32(bytes.size() - got));
        if (n <= 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

bool writeAll(irr::io::IWriteFile* file, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const irr::s32 n = file->write(bytes.data() + done, irr::u32(bytes.size() - done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The file's text as UTF-8, whichever encoding the editor chose.
std::string asUtf8(const std::string& bytes) { return toNarrow(decodeText(bytes)); }

using KeyBatch = std::vector<NamedVar<std::string, std::string>>;
}

ConfigFile ConfigFile::read(irr::io::IReadFile* file)
{
    ConfigFile config;
    if (file)
        config.parse(asUtf8(wholeFile(file)));
    return config;
}

FileProblem ConfigFile::readPath(const std::string& path, ConfigFile& out)
{
    out = ConfigFile();
    std::string bytes;
    const FileProblem problem = readRegularFile(path, textFileSizeLimit, bytes);
    if (problem == FileProblem::none)
        out.parse(asUtf8(bytes));
    return problem;
}

void ConfigFile::parse(const std::string& text)
{
    Section* current = nullptr;
    KeyBatch keys; // the current section's lines, merged into it when the section ends
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = meaningfulPart(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.size() < 3)
            continue;
        if (isSectionLine(line)) {
            if (current)
                current->keys.assignAll(std::move(keys));
            keys.clear();
            // A repeated section gets its own record, so both are written back as the file had them.
            sections.push_back({line.substr(1, line.size() - 2), {}});
            current = &sections.back();
            continue;
        }
        std::string key, value;
        if (current && splitKeyLine(line, key, value))
            keys.push_back({std::move(key), std::move(value)}); // a repeated key takes the later value
    }
    if (current)
        current->keys.assignAll(std::move(keys));
}

ConfigFile::Section* ConfigFile::findSection(const std::string& name)
{
    for (Section& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

ConfigFile::Section& ConfigFile::sectionOrAdd(const std::string& name)
{
    if (Section* s = findSection(name))
        return *s;
    sections.push_back({name, {}});
    return sections.back();
}

std::string ConfigFile::get(const std::string& section, const std::string& key, const std::string& fallback,
                            bool add)
{
    if (Section* s = findSection(section)) {
        const int at = s->keys.find(key);
        if (at >= 0)
            return s->keys[size_t(at)].value;
    }
    if (add)
        set(section, key, fallback);
    return fallback;
}

void ConfigFile::set(const std::string& section, const std::string& key, const std::string& value)
{
    sectionOrAdd(section).keys.getOrAdd(key).value = value;
    changedFlag = true;
}

std::string ConfigFile::format() const
{
    std::string out;
    for (const Section& s : sections) {
        out += "[" + s.name + "]\r\n";
        for (const auto& k : s.keys)
            out += k.name + " = " + k.value + "\r\n";
        out += "\r\n";
    }
    return out;
}

bool ConfigFile::write(irr::io::IWriteFile* file)
{
    if (!file || !writeAll(file, format()))
        return false;
    changedFlag = false;
    return true;
}

bool ConfigFile::writePath(const std::string& path)
{
    if (!writeFileReplacing(path, format()))
        return false;
    changedFlag = false;
    return true;
}
