// A shader's constants: the declared variables of one "shaders.txt" shader, fed to the program each time something
// is drawn with it. Names are looked up once per variable; every later draw sets them by index.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <irrlicht/IShaderConstantSetCallBack.h>
#include <irrlicht/vector3d.h>

namespace irr::scene {
class ISceneNode;
}

// Where the constants go: the program in use while a node is drawn. Tests record instead.
class IShaderConstants {
public:
    virtual ~IShaderConstants() = default;
    // The index of the program's constant `name`, or a negative number when the program has none (the compiler may
    // have optimised it away).
    virtual int findConstant(const char* name) = 0;
    virtual void setFloats(int index, const float* values, int count) = 0;
    virtual void setInts(int index, const int* values, int count) = 0;
};

// What a draw's values come from besides the variables themselves.
struct ShaderInputs {
    uint32_t time = 0;     // the device timer, milliseconds
    uint32_t realTime = 0; // the frame's real time, milliseconds, taken at the start of the frame pass
    irr::core::vector3df up{0, 1, 0};
    irr::scene::ISceneNode* node = nullptr; // the node being drawn, or null
};

class ShaderDesc : public irr::video::IShaderConstantSetCallBack {
public:
    enum Kind : int {
        literal = 0, textures, timeMs, timeSecond, timeCycle, realTimeCycle, up, state, empireColor, objRand,
        objRadius, objUnderAttack, planeColor, glowColor, empireStrength /* 14..17 */, empireStartRad = 18,
        empireEndRad = 22, empireRingColor = 26, systemVisible = 30, systemDist = 31,
    };
    struct ShaderVal {
        int kind = literal;
        int count = 0;       // stored literal values
        std::string name;    // the constant's name in the program
        union {
            float floats[4];
            uint32_t words[4]; // texture layers; the cycle in milliseconds
        } values{};
        std::wstring stateName; // kind `state`
        int index = -1;         // -2 when the program lacks the constant
        bool lookedUp = false;
    };

    explicit ShaderDesc(std::string shaderName) : name(std::move(shaderName)) {}

    // The video driver's hook, main thread while drawing under the render lock: sets every variable on the program
    // in use.
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
    // The same on any constants target (tests record).
    void setConstants(IShaderConstants& out, const ShaderInputs& in);
    // A program compiled again: its constants are looked up afresh.
    void forgetLookups();

    std::string name;
    std::vector<ShaderVal> variables; // in the order of the Variable lines
};

// Reads a Variable line's value into `out`. Answers false for a type that is ignored (mat4 and the like); throws a
// std::runtime_error carrying the line's error text.
bool parseShaderVariable(const std::wstring& value, ShaderDesc::ShaderVal& out);
// The "obj_rand" of a node: fixed for its lifetime, in [0, 1).
float objectRandom(const void* node);

