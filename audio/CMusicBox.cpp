// The music player's track list and settings. Playback comes with the audio subsystem.
#include "audio/CMusicBox.h"

#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

namespace audio {

CMusicBox musicBox;

void CMusicBox::setShuffle(bool shuffle)
{
    shuffle_ = shuffle;
}

void CMusicBox::setVolume(float volume)
{
    MutexLock lock(musicLock);
    volume_ = volume;
}

float CMusicBox::volume() const
{
    MutexLock lock(musicLock);
    return volume_;
}

// Nothing plays before the audio subsystem's playback exists, so there is no track to release.
void CMusicBox::stop() { }

void CMusicBox::addTrack(const std::wstring& name, const std::string& file)
{
    MutexLock lock(musicLock);
    trackList.push_back({name, file});
}

std::vector<CMusicBox::Track> CMusicBox::tracks() const
{
    MutexLock lock(musicLock);
    return trackList;
}

void loadMusicDescriptors(const std::string& path)
{
    std::vector<NumberedLine> lines;
    if (!readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS | TEXT_SEMICOLON_BREAKS, lines))
        return;
    std::wstring name;
    for (const NumberedLine& line : lines) {
        std::wstring key, value;
        if (!splitKeyValue(line.text, key, value))
            continue;
        if (key == L"Music")
            name = value;
        else if (key == L"File")
            musicBox.addTrack(name, toNarrow(value));
    }
}

}
