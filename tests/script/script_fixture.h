// A plain script engine with the script value types registered, for compiling and running small snippets.
#pragma once
#include <gtest/gtest.h>

#include <angelscript.h>

#include <string>
#include <vector>

namespace qvtest {

// A script body and what it should give.
struct TextCase {
    const char* body;
    const char* expected;
};

struct IntCase {
    const char* body;
    int expected;
};

class ScriptFixture : public ::testing::Test {
protected:
    // The engine is configured as the game's engines are (unsafe references, character literals); with
    // `generic` the math functions and the dictionary use their generic-interface forms.
    explicit ScriptFixture(bool generic = false);
    ~ScriptFixture() override;

    // Builds the code as the module "test" (replacing the last one); false with the compiler's messages kept.
    bool build(const std::string& code);
    // Runs a function of the module by declaration. The context stays readable until the next run.
    AngelScript::asIScriptContext* run(const char* decl);
    // The script exception the function stopped with, or "" when it finished (anything else fails the test).
    std::string exceptionOf(const char* decl);

    // Build and run `<type> f() { <body> }` after the prelude's declarations, checking that it finishes.
    int evalInt(const std::string& body, const std::string& prelude = "");
    float evalFloat(const std::string& body, const std::string& prelude = "");
    std::string evalText(const std::string& body, const std::string& prelude = ""); // as UTF-8
    std::u16string evalUnits(const std::string& body, const std::string& prelude = "");

    // Runs a full collection cycle; the number of objects the collector still holds.
    unsigned collectGarbage();

    // Errors and warnings from the compiler and the registrations, one line each.
    std::string messageText() const;

    AngelScript::asIScriptEngine* engine = nullptr;
    std::vector<std::string> messages;

private:
    void expectFinished(const char* decl);

    AngelScript::asIScriptContext* ctx = nullptr;
};

// The same tests over both bindings of the math functions and the dictionary: direct, and generic.
class ScriptBindingsFixture : public ScriptFixture, public ::testing::WithParamInterface<bool> {
protected:
    ScriptBindingsFixture() : ScriptFixture(GetParam()) {}

public:
    static std::string name(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Generic" : "Native"; }
};

}
