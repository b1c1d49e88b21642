// How the GUI module runner's argument setters push the arguments of one call.
#pragma once
#include <functional>

namespace AngelScript {
class asIScriptContext;
}

class context_wrapper {
public:
    virtual ~context_wrapper() = default;
    // A handle or reference argument that the caller keeps; a counted handle gets the reference that the script
    // will release.
    virtual void pushAddress(void* object) = 0;
    virtual void pushFloat(float value) = 0;
    virtual void pushInt(int value) = 0;
};

// Pushes onto a prepared context, from argument 0 on.
class CContextWrapper : public context_wrapper {
public:
    explicit CContextWrapper(AngelScript::asIScriptContext* prepared) : context(prepared) {}
    void pushAddress(void* object) override;
    void pushFloat(float value) override;
    void pushInt(int value) override;

private:
    AngelScript::asIScriptContext* context;
    unsigned next = 0;
};

// Pushes one call's arguments; owns copies of what it pushes.
using ArgumentSetter = std::function<void(context_wrapper&)>;
