// What the script host asks of the libraries above it, one link per library. Each library installs its link in
// its registration, before any engine is made; until then each default answers as if that library were absent:
// functions do nothing or give their neutral value.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/upward_link.h"

namespace irr {
class IReferenceCounted;
namespace io {
template <class char_type, class super_class>
class IIrrXMLReader;
}
}
class BitStream;
class EffectEvent;
struct State;
class empire;
class generic_object;
struct Formula;

// The empire library: formulas against an empire's values, the played empire, the achievement list.
class ScriptEmpireLink {
public:
    virtual ~ScriptEmpireLink() = default;
    // Evaluates a formula against the empire's named values, holding the empire's lock that guards them for
    // writing. The default sees the formula's constants only.
    virtual float evaluateFormula(const empire& forEmpire, const Formula& formula) const;
    virtual bool isValid(const empire& e) const { return false; }
    // The local player's empire, handed to a server module's onMessage without a reference of its own; null: none.
    virtual empire* localPlayerEmpire() const { return nullptr; }
    // The achievement list, which scripts refer to (the script test mode).
    virtual void loadAchievements(irr::io::IIrrXMLReader<wchar_t, irr::IReferenceCounted>* reader) {}
};
extern UpwardLink<ScriptEmpireLink> scriptEmpireLink;

// The universe: the object hooks of its script modules (loader thread).
class ScriptUniverseLink {
public:
    virtual ~ScriptUniverseLink() = default;
    // Looks up the planet hooks in module "planet" and the ship hooks in module "ship" once the modules exist.
    virtual void bindObjectHooks() {}
};
extern UpwardLink<ScriptUniverseLink> scriptUniverseLink;

// The universe script interface: how the variable snapshot ("printVals") shows the universe types, whose script
// handles point at the object, the state and the event themselves. Without it those types are named but not shown.
class ScriptSnapshotLink {
public:
    virtual ~ScriptSnapshotLink() = default;
    virtual bool showsObjects() const { return false; }
    virtual std::wstring objectName(const generic_object& object) const { return {}; }
    // False when states are not shown; else the value, amount in cargo, maximum and required amount.
    virtual bool stateFigures(const State& state, float& value, float& cargo, float& maximum, float& required) const
    {
        return false;
    }
    // False when events are not shown; else its object and target (each null when absent) and its time.
    virtual bool eventFigures(const EffectEvent& event, const generic_object*& object, const generic_object*& target,
                              float& time) const
    {
        return false;
    }
};
extern UpwardLink<ScriptSnapshotLink> scriptSnapshotLink;

// The audio library: sounds and the music player (client engine, GUI worker).
class ScriptAudioLink {
public:
    virtual ~ScriptAudioLink() = default;
    // Plays the named sound once, unless the registry has no such sound (its fallback sound is not played).
    virtual void playSound(const std::wstring& name) {}
    virtual std::wstring currentTrackName() const { return {}; }
    virtual unsigned currentTrackIndex() const { return 0; }
    virtual unsigned currentTrackTimeLeft() const { return 0; }
};
extern UpwardLink<ScriptAudioLink> scriptAudioLink;

// The GUI toolkit (client engine, GUI worker).
class ScriptGuiLink {
public:
    virtual ~ScriptGuiLink() = default;
    // The width in pixels of one code unit in the GUI skin's default font; false when nothing can be measured
    // (then texts are never cut).
    virtual bool canMeasure() const { return false; }
    virtual unsigned measureCodeUnit(wchar_t unit) const { return 0; }
    // Registers a script function for a rich-text link name.
    virtual void hookLink(const std::wstring& link, const std::wstring& function) {}
    // The client engine is about to go: forget every function id taken from it.
    virtual void clientEngineReleased() {}
};
extern UpwardLink<ScriptGuiLink> scriptGuiLink;

// The in-game controls: the key-binding table (client engine).
class ScriptControlsLink {
public:
    virtual ~ScriptControlsLink() = default;
    // Whether the key holds any binding (an action, a script function or a console command).
    virtual bool keyIsBound(std::uint8_t key) const { return false; }
    virtual void unbindKey(std::uint8_t key) {}
    // Binds the client function of that name (taking a uint8, returning bool) to a key.
    virtual bool bindScriptFunctionToKey(std::uint8_t key, const std::string& function) { return false; }
    // Binds a key given by name as a line of the key-binding file would.
    virtual void bindKeyFromText(const std::wstring& key, const std::wstring& binding) {}
    // The client engine is about to go: function bindings into it must not outlive it.
    virtual void clientEngineReleased() {}
};
extern UpwardLink<ScriptControlsLink> scriptControlsLink;

// The network library: this process's role, messages to the server, the chat log and switching the played empire.
class ScriptNetworkLink {
public:
    virtual ~ScriptNetworkLink() = default;
    virtual bool isNetworkClient() const { return false; }
    virtual bool hostsNetworkGame() const { return false; }
    // Lines ever added to the chat log; the newest `count` lines (all for 0) oldest first joined by "#r#\n"; sending
    // the local player's line.
    virtual unsigned lastChatId() const { return 0; }
    virtual std::wstring chatLog(unsigned count) const { return {}; }
    virtual void sendChat(const std::wstring& text) {}
    // Asks to switch the local player to a valid empire; switches to the spectator empire (asking the network, then
    // making it the current, player and network-record empire).
    virtual void requestPlayEmpire(const empire& e) {}
    virtual void playAsSpectator() {}
};
extern UpwardLink<ScriptNetworkLink> scriptNetworkLink;
