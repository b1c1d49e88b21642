// Both script engines with the client script interface registered, over a null-driver device whose GUI events
// reach the GUI callback table as the shell's do; test factories make elements as the script factories do.
#pragma once
#include <gtest/gtest.h>

#include <irrlicht/IEventReceiver.h>

#include <string>

#include "tests/support/log_capture.h"

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIEnvironment;
class IGUIElement;
}
}

namespace qvtest {

// A row of a snippet table: what it checks, the body of `int f()`, and the value it must return.
struct ClientSnippet {
    const char* name;
    const char* body;
    int expected;
};

class ClientScripts : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the code as the module "gui" of one engine; a failure fails the test with the compiler's messages.
    void build(bool server, const std::string& code);
    // Runs a function "int name()" (or "void name()": 0) of that module; `exception` gets the script exception
    // text ("" when it finished). Without `exception` an exception fails the test.
    int run(bool server, const char* name, std::string* exception = nullptr);
    // Builds `int f() { body }` after the prelude and runs it.
    int eval(bool server, const std::string& body, std::string* exception = nullptr, const std::string& prelude = "");
    void expectSnippets(bool server, std::initializer_list<ClientSnippet> cases);

    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* gui = nullptr;
    LogCapture log;

private:
    // Hands GUI events to the callback table, as the shell's event handler does.
    struct CallbackForwarder : irr::IEventReceiver {
        bool OnEvent(const irr::SEvent& event) override;
    } forwarder;
};

// Test factories in the client engine (registered by the fixture), made as the script factories make theirs:
// "GuiElement@ makeWindow(const recti &in, GuiElement@+)" and "GuiElement@ makeText(const recti &in, GuiElement@+)".

}
