// "void printVals()": the variable snapshot prints each type kind in its format.
#include <string>
#include <vector>

#include "script/internal/script_diagnostics.h"
#include "script/script_links.h"
#include "tests/script/script_fixture.h"
#include "tests/support/log_capture.h"

using namespace AngelScript;

namespace {

// Stand-ins for the game's types: a value type of three floats and an object with a name.
struct Thing {
    std::wstring name;
};
// The name is 40 characters long, so the snapshot has to cut it: it prints the first 30, up to
// "long-win", and then three dots.
Thing namedThing{L"Homeworld of a rather long-winded empire"};
// Hands out the address of a global without giving up ownership, which fits the uncounted
// registration of Object below.
Thing* thing() { return &namedThing; }

// The snapshot reads script handles of Object as objects; here they point at the stand-in.
struct ThingNames : ScriptSnapshotLink {
    bool showsObjects() const override { return true; }
    std::wstring objectName(const generic_object& object) const override
    {
        // The cast holds only because every non-null Object handle in these scripts comes from
        // thing(). An Object from anywhere else would be read as a Thing it is not.
        return reinterpret_cast<const Thing&>(object).name;
    }
};
ThingNames thingNames;
void makeVector(float* at) { at[0] = 1; at[1] = 2; at[2] = 3; }

class SnapshotTest : public qvtest::ScriptFixture {
protected:
    void SetUp() override
    {
        // As a POD type, vector needs no destructor or assignment behaviour. Its size must match
        // the three floats that makeVector writes.
        engine->RegisterObjectType("vector", sizeof(float) * 3, asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C);
        engine->RegisterObjectBehaviour("vector", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(makeVector),
                                        asCALL_CDECL_OBJFIRST);
        engine->RegisterObjectType("Object", 0, asOBJ_REF | asOBJ_NOCOUNT);
        engine->RegisterGlobalFunction("Object@ thing()", asFUNCTION(thing), asCALL_CDECL);
        engine->RegisterGlobalFunction("void printVals()", asFUNCTION(printVals), asCALL_CDECL);
        // The registrations' return codes are not read, so an engine message stops the test here,
        // before a script is built against a half-registered interface.
        ASSERT_TRUE(messages.empty()) << messageText();
        scriptSnapshotLink.install(&thingNames);
        // Runs after the registrations, so vector and Object already exist in the engine when the
        // table is built.
        buildTypeKindTable(engine);
        // Drops whatever the setup logged, because the test compares the whole log text.
        log.clear();
    }
    // The link outlives the fixture, so thingNames is taken out again for the tests that follow.
    void TearDown() override { scriptSnapshotLink.install(nullptr); }

    qvtest::LogCapture log;
};

TEST_F(SnapshotTest, EveryKindPrintsInItsFormat)
{
    // The unsigned values lie above the signed maximum of their width, so a wrong signedness
    // shows: 200 would print as -56 and 60000 as -5536. The strings sit on both sides of the
    // length limit: 33 units print whole, 34 become 30 and three dots.
    ASSERT_TRUE(build(R"(
void f(int arg) {
    float fl = 1.5; double db = -2.25; bool yes = true; bool no = false;
    int8 i8 = -3; int16 i16 = -300; int i = -5; int64 big = 5000000000;
    uint8 u8 = 200; uint16 u16 = 60000; uint u = 4000000000; uint64 ubig = 18000000000000000000;
    string exact = "123456789012345678901234567890123";
    string@ longer = "1234567890123456789012345678901234";
    string@ none;
    vector v;
    Object@ o = thing();
    Object@ nobody;
    array<int> list;
    printVals();
}
void empty() { printVals(); }
)")) << messageText();
    // Runs first, while the log is still empty. A header printed here would also spoil the
    // comparison for f.
    ASSERT_EQ(exceptionOf("void empty()"), "");
    EXPECT_EQ(log.text(), "") << "no variables, no header";

    ASSERT_EQ(exceptionOf("void f(int)"), "");
    const std::string expected = "Script snapshot: test::f\n  test(13)\n"
                                 " int arg: 0\n"
                                 " float fl: 1.500000\n"
                                 " double db: -2.250000\n"
                                 " bool yes: true\n"
                                 " bool no: false\n"
                                 " int8 i8: -3\n"
                                 " int16 i16: -300\n"
                                 " int i: -5\n"
                                 " int64 big: 5000000000\n"
                                 " uint8 u8: 200\n"
                                 " uint16 u16: 60000\n"
                                 " uint u: 4000000000\n"
                                 " uint64 ubig: 18000000000000000000\n"
                                 " string exact: 123456789012345678901234567890123\n"
                                 " string@ longer: 123456789012345678901234567890...\n"
                                 " string@ none: <Null Handle>\n"
                                 " vector v: <1.000000, 2.000000, 3.000000>\n"
                                 " Object@ o: Homeworld of a rather long-win...\n"
                                 " Object@ nobody: <Null Handle>\n"
                                 " int[] list: <Not a simple type>\n";
    EXPECT_EQ(log.text(), expected);
}

}
