// Recording stand-ins for the services the shell calls in the subsystems above it. Each installs itself while
// it lives and puts the previous service back afterwards.
#pragma once
#include <string>
#include <vector>

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>

#include "app/IShellAudio.h"
#include "app/IShellControls.h"
#include "app/IShellEditors.h"
#include "app/IShellGui.h"
#include "app/IShellMenus.h"
#include "app/IShellScripts.h"
#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"

namespace qvtest {

// Puts a fake behind each service link the shell calls through and records what the code under
// test asks of it. The base template does the installing: its constructor saves the service the
// link held and installs itself, and its destructor puts the saved one back. The fakes below hand
// their own link to that base and add public counters and vectors for a test to read, and answers
// for it to set. Fakes on the same link must be destroyed in reverse order of construction, or the
// link ends up pointing at a dead one.
template <class Interface>
class Installed : public Interface {
public:
    // The old service is read in the initialiser list, before the body replaces it. This runs
    // before the derived fake's own members exist, so no service call may come through the link
    // until the whole fake is built.
    explicit Installed(UpwardLink<Interface>& slot)
        : link(slot)
        , previous(slot.get())
    {
        slot.install(this);
    }
    ~Installed() override { link.install(previous); }

private:
    // Held by reference, so the link must outlive the fake that is installed in it.
    UpwardLink<Interface>& link;
    Interface* previous;
};

struct FakeControls : Installed<IShellControls> {
    FakeControls()
        : Installed(shellControls)
    {
    }
    std::vector<std::string> commands;
    std::vector<std::wstring> printed;
    std::vector<std::pair<int, unsigned>> bindings; // slot, flags
    int hoverReleases = 0;
    int mouseEvents = 0;
    // The answer runKeyBinding gives. It is false by default, so a test that needs a key to count
    // as consumed sets it first.
    bool bindingConsumes = false;

    void initConsole() override { }
    LogSink consoleLogSink() const override { return nullptr; }
    void consolePrint(const std::wstring& line) override { printed.push_back(line); }
    void registerConsoleCommands() override { }
    // The line is only stored, never run, so a test sees exactly the text the shell passed and in
    // which order.
    void runConsoleCommand(const std::string& line) override { commands.push_back(line); }
    void activateKeyBindings() override { }
    void initKeyActions() override { }
    bool runKeyBinding(int slot, unsigned flags) override
    {
        bindings.emplace_back(slot, flags);
        return bindingConsumes;
    }
    void bindEscapeKey(bool) override { }
    void releaseHoveredObject() override { ++hoverReleases; }
    bool onGameViewMouseEvent(const irr::SEvent&) override
    {
        ++mouseEvents;
        return false;
    }
};

struct FakeAudio : Installed<IShellAudio> {
    FakeAudio()
        : Installed(shellAudio)
    {
    }
    int clicks = 0;
    void createSoundDevice(const std::string&) override { }
    std::vector<std::string> deviceNames() const override { return {}; }
    void setMasterVolume(float) override { }
    void setMusicVolume(float) override { }
    void setMusicShuffle(bool) override { }
    void loadMusicList(const std::string&) override { }
    void playButtonClick() override { ++clicks; }
    void stopMusic() override { }
    void releaseSoundDevice() override { }
};

struct FakeGui : Installed<IShellGui> {
    FakeGui()
        : Installed(shellGui)
    {
    }
    int callbacks = 0;
    int skins = 0;
    int ownSkins = 0;
    // Holds just the latest event; while callbacks is 0 it is still the default value.
    GUIEvent lastEvent;
    bool callbackConsumes = true;
    std::vector<std::pair<std::string, int>> fontRequests; // file, size
    // A TrueType request for a file named "missing..." fails; others get the engine's built-in font.
    irr::gui::IGUIFont* createTTFont(irr::gui::IGUIEnvironment* environment, const std::string& file, int size) override
    {
        // Recorded before the name is checked, so failed requests appear in the list too.
        fontRequests.emplace_back(file, size);
        // Searching backwards from position 0 can match only at the start: "missing.ttf" fails,
        // while "fonts/missing.ttf" gets the built-in font.
        if (file.rfind("missing", 0) == 0)
            return nullptr;
        irr::gui::IGUIFont* font = environment->getBuiltInFont();
        font->grab(); // the caller owns one reference
        return font;
    }
    void loadGuiSkin(irr::gui::IGUIEnvironment*) override { ++skins; }
    void installGuiSkin(irr::gui::IGUIEnvironment*) override { ++ownSkins; }
    void refreshStaleHover(irr::gui::IGUIEnvironment*, irr::gui::ICursorControl*) override { }
    bool runElementCallback(const GUIEvent& event) override
    {
        ++callbacks;
        lastEvent = event;
        return callbackConsumes;
    }
};

// A menu that returns the given screens in turn (3, quit, when they run out) and counts its first runs.
struct FakeMenus : Installed<IShellMenus> {
    explicit FakeMenus(std::vector<int> screens)
        : Installed(shellMenus)
        , results(std::move(screens))
    {
    }
    std::vector<int> results;
    // One entry per menu run, so its size is the number of times the menu was shown.
    std::vector<bool> firstTimes;
    int quickStarts = 0;
    int runMainMenu(bool firstTime) override
    {
        firstTimes.push_back(firstTime);
        if (results.empty())
            return 3;
        // Copied out before the erase, which would leave a reference to the front element
        // dangling.
        const int next = results.front();
        results.erase(results.begin());
        return next;
    }
    void loadQuickStart() override { ++quickStarts; }
};

struct FakeEditors : Installed<IShellEditors> {
    FakeEditors()
        : Installed(shellEditors)
    {
    }
    int runs = 0;
    bool keepSession = true; // what the editor leaves in sessionActive
    void runParticleEditor() override
    {
        ++runs;
        // Written on every run, so keepSession must be set before the editor is started.
        appState.sessionActive = keepSession;
    }
    // Shares runParticleEditor's counter and session handling, so runs does not tell which of the
    // two editors was started.
    void runModelEditor() override { runParticleEditor(); }
    bool editorCameraKeys(const irr::SEvent&) override { return false; }
    bool pickEditorPoint(const irr::SEvent&) override { return false; }
};

struct FakeScripts : Installed<IShellScripts> {
    FakeScripts()
        : Installed(shellScripts)
    {
    }
    std::vector<bool> runs; // dumpApi of each run
    int exitCode = 0; // what each run returns
    int runScriptTest(bool dumpApi) override
    {
        runs.push_back(dumpApi);
        return exitCode;
    }
};

}
