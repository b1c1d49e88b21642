// The sound and music descriptor files: "Key: value" lines, each problem one numbered line, then the next line.
#include <string>
#include <vector>

#include "audio/IMusicBox.h"
#include "audio/ISoundDevice.h"
#include "audio/sound_registry.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"

namespace audio {

namespace {

constexpr unsigned descriptorFlags = TEXT_TRIM | TEXT_CUT_COMMENTS | TEXT_SEMICOLON_BREAKS;

bool quiet()
{
    return currentLogLevel() == 3;
}

// A data file names files inside the data folders only: no absolute path, no ".." anywhere, so a descriptor
// (a mod's, say) cannot make the program read elsewhere.
bool staysInDataFolders(const std::string& file)
{
    const std::string path = normalisePath(file);
    if (path.empty() || path[0] == '/' || path.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Empty keys and values are the same mistake in both formats; true when the line can be used. `path` is the name
// the caller was given (the lines read from the file found without regard to case).
bool usableLine(const std::string& path, const KeyValueLine& line)
{
    if (!line.keyed)
        return false;
    if (line.key.empty()) {
        logDataError(path.c_str(), line.line, "Snd001", "Empty Key");
        return false;
    }
    if (line.value.empty()) {
        logDataError(path.c_str(), line.line, "Snd002", "Empty Value for Key '%ls'", line.key.c_str());
        return false;
    }
    return true;
}

// One entry of a sound descriptor: the table entry that File and Volume lines go to, if any.
struct SoundEntryState {
    std::wstring name;
    bool current = false;
    // A File line was read while the device is the silent one: the entry has no source, yet its settings are no
    // mistake (a machine without sound would log every Volume line at every start).
    bool silentFile = false;
};

void readSoundLine(SoundTable& table, const std::string& path, const std::string& base, ISoundDevice& device,
                   const KeyValueLine& line, SoundEntryState& entry)
{
    if (!usableLine(path, line))
        return;
    const std::wstring& key = line.key;
    const std::wstring& value = line.value;
    if (key == L"Sound") {
        entry.current = table.insert(value);
        entry.name = value;
        entry.silentFile = false;
        if (!entry.current)
            logDataError(path.c_str(), line.line, "Snd003", "Duplicate Sound '%ls'", value.c_str());
        return;
    }
    if (!entry.current) {
        logDataError(path.c_str(), line.line, "Snd006", "Must declare a sound definition");
        return;
    }
    bool found = false;
    ISoundSource* source = table.find(entry.name, found);
    if (key == L"File") {
        const std::string file = toNarrow(value);
        if (!staysInDataFolders(file)) {
            logError("Sound Error: '%s' lies outside the data folders\n", file.c_str());
            return;
        }
        table.setSource(entry.name, device.loadSound(toWide(joinPath(base, file))));
        entry.silentFile = device.isSilent();
    } else if (!source && !entry.silentFile) {
        logDataError(path.c_str(), line.line, "Snd005", "Must load a sound file before other settings");
    } else if (key == L"Volume") {
        if (source)
            source->setVolume(parseFloat(value));
    } else {
        logDataError(path.c_str(), line.line, "Snd004", "Unrecognized Key '%ls'", key.c_str());
    }
}

} // namespace

void loadSoundDescriptors(SoundTable& table, const std::string& path, ISoundDevice& device)
{
    if (path.empty())
        return;
    KeyValueFile lines;
    if (!lines.read(resolvePathNoCase(path), descriptorFlags)) {
        if (!quiet())
            logPrint("Failed to load sound descriptors file '%s'\n", path.c_str());
        return;
    }
    logInfo("Loading sound descriptors: %s\n", path.c_str());
    const std::string base = std::string(pathFolder(normalisePath(path)));
    SoundEntryState entry;
    lines.forEachLine([&](const KeyValueLine& line) { readSoundLine(table, path, base, device, line, entry); });
}

void loadMusicDescriptors(const std::string& path, IMusicBox& box)
{
    KeyValueFile lines;
    const std::string resolved = findPathNoCase("", normalisePath(path)).value_or(path);
    if (!lines.read(resolved, descriptorFlags)) {
        if (!quiet())
            logPrint("Failed to load music descriptors file '%s'\n", path.c_str());
        return;
    }
    logInfo("Loading music descriptors: %s\n", path.c_str());
    std::wstring name;
    lines.forEachLine([&](const KeyValueLine& line) {
        if (!usableLine(path, line))
            return;
        if (line.key == L"Music") {
            name = line.value;
        } else if (line.key == L"File") {
            if (staysInDataFolders(toNarrow(line.value)))
                box.addTrack(line.value, name.c_str());
            else
                logError("Sound Error: '%s' lies outside the data folders\n", toNarrow(line.value).c_str());
        } else {
            logDataError(path.c_str(), line.line, "Snd005", "Must load a sound file before other settings");
        }
    });
}

}
