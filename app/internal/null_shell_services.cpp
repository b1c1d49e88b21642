// The services the shell uses until the subsystems above it register theirs: each does nothing, so that the
// shell runs (and its tests run) without them.
#include "app/IShellAudio.h"
#include "app/IShellControls.h"
#include "app/IShellEditors.h"
#include "app/IShellGui.h"
#include "app/IShellMenus.h"
#include "app/IShellNetwork.h"
#include "app/IShellRender.h"
#include "app/IShellScripts.h"
#include "app/command_line.h"

namespace {

// Keeps the shell's links usable with nothing registered by giving each a stateless object to fall
// back on. Calls that act have empty bodies; calls that answer mostly return the value for nothing
// there or nothing handled: null, an empty list, false or 0. The main menu differs, since its
// answer picks the next screen. The objects stand above the links that take them because
// definitions in one file are initialised from top to bottom.
class NullRender : public IShellRender {
public:
    void initDeviceGlobals(irr::IrrlichtDevice*) override { }
    void applyCameraSettings(const ConfigSettings&) override { }
};

class NullAudio : public IShellAudio {
public:
    void createSoundDevice(const std::string&) override { }
    std::vector<std::string> deviceNames() const override { return {}; }
    void setMasterVolume(float) override { }
    void setMusicVolume(float) override { }
    void setMusicShuffle(bool) override { }
    void loadMusicList(const std::string&) override { }
    void playButtonClick() override { }
    void stopMusic() override { }
    void releaseSoundDevice() override { }
};

class NullGui : public IShellGui {
public:
    // Yields no font, so a caller has to test the pointer before drawing with it.
    irr::gui::IGUIFont* createTTFont(irr::gui::IGUIEnvironment*, const std::string&, int) override { return nullptr; }
    void loadGuiSkin(irr::gui::IGUIEnvironment*) override { }
    void installGuiSkin(irr::gui::IGUIEnvironment*) override { }
    bool runElementCallback(const GUIEvent&) override { return false; }
    void refreshStaleHover(irr::gui::IGUIEnvironment*, irr::gui::ICursorControl*) override { }
};

class NullControls : public IShellControls {
public:
    void initConsole() override { }
    // Null means there is no console to write to; test the result before using it as a sink.
    LogSink consoleLogSink() const override { return nullptr; }
    void consolePrint(const std::wstring&) override { }
    void registerConsoleCommands() override { }
    void runConsoleCommand(const std::string&) override { }
    void activateKeyBindings() override { }
    void initKeyActions() override { }
    bool runKeyBinding(int, unsigned) override { return false; }
    void bindEscapeKey(bool) override { }
    void releaseHoveredObject() override { }
    bool onGameViewMouseEvent(const irr::SEvent&) override { return false; }
};

// deleteLobby(), which waitForServerMap calls through shellMenus, is not overridden here and runs
// the body in IShellMenus.
class NullMenus : public IShellMenus {
public:
    // Answers as if the player had quit; an answer that led back to the main menu would come
    // straight here again, without end.
    int runMainMenu(bool) override { return screenQuit; }
    void loadQuickStart() override { }
};

// The update(), connected() and galaxy calls of join_wait.cpp are not overridden, so they run the
// bodies in IShellNetwork; nullNetwork could not be defined if one of them were pure.
class NullNetwork : public IShellNetwork {
public:
    void deleteIrcWindow() override { }
    void shutdownNetworkManager() override { }
};

class NullEditors : public IShellEditors {
public:
    void runParticleEditor() override { }
    void runModelEditor() override { }
    bool editorCameraKeys(const irr::SEvent&) override { return false; }
    bool pickEditorPoint(const irr::SEvent&) override { return false; }
};

class NullScripts : public IShellScripts {
public:
    // The screen loop returns the script test's result as the exit code, so a run that reaches
    // this ends with 0.
    int runScriptTest(bool) override { return 0; }
};

NullRender nullRender;
NullAudio nullAudio;
NullGui nullGui;
NullControls nullControls;
NullMenus nullMenus;
NullNetwork nullNetwork;
NullEditors nullEditors;
NullScripts nullScripts;

}

UpwardLink<IShellRender> shellRender("shellRender", "render", nullRender);
UpwardLink<IShellAudio> shellAudio("shellAudio", "audio", nullAudio);
UpwardLink<IShellGui> shellGui("shellGui", "gui", nullGui);
UpwardLink<IShellControls> shellControls("shellControls", "controls", nullControls);
UpwardLink<IShellMenus> shellMenus("shellMenus", "menus", nullMenus);
UpwardLink<IShellNetwork> shellNetwork("shellNetwork", "net", nullNetwork);
UpwardLink<IShellEditors> shellEditors("shellEditors", "editors", nullEditors);
UpwardLink<IShellScripts> shellScripts("shellScripts", "script", nullScripts);
