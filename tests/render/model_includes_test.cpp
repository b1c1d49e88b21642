// "LoadModels" lines: an included file is read in place, its models complete before the including block goes on;
// files nest at most eight deep and stay inside the data folders.
#include <gtest/gtest.h>

#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Each test writes small descriptor files, loads Models/models.txt and checks the resulting models
// or the captured log. SetUp loads the graphics resources first, then supplies the one-triangle
// mesh and the glow material that the first test's inner model names. The tests depend on that
// order: resources, files, log capture, load.
class ModelIncludes : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        loadGraphicsResources();
        write("Models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        write("Materials/materials.txt", "Material: glow\nRenderMode: Add\n");
        loadMaterialDescriptors("Materials/materials.txt");
    }
};

TEST_F(ModelIncludes, AnIncludedFileIsReadInsideTheOpenBlock)
{
    // The LoadModels line sits mid-block on purpose: Flag and LOD follow it, and the LOD names a
    // model that only the included file defines.
    write("Models/models.txt", "Model: outer\nFile: tri.obj\nLoadModels: more/inner.txt\nFlag: FakeRotation\n"
                               "LOD: inner, 0.25\n");
    write("Models/more/inner.txt", "Model: inner\nFile: ../tri.obj\nMaterial: glow\n");
    qvtest::LogCapture log;
    loadModelDescriptors("Models/models.txt");
    const ModelRef* outer = findModel(L"outer");
    const ModelRef* inner = findModel(L"inner");
    // A mesh other than the error model's shows that ../tri.obj was resolved from Models/more,
    // giving Models/tri.obj.
    EXPECT_NE(inner->getMesh(), renderState.resources.errorModel.getMesh());
    EXPECT_TRUE(outer->hasFakeRotation()) << "the block's later keys still apply to it";
    EXPECT_EQ(outer->lodModel, inner) << "the included model was complete before the LOD line";
    EXPECT_EQ(log.text().find("error"), std::string::npos) << log.text();
}

struct IncludeCase {
    const char* what;
    const char* value;
    // A fragment to be found anywhere in the log, not the whole message.
    const char* logged;
};

TEST_F(ModelIncludes, IncludesThatLeaveTheDataOrRecurseAreRefused)
{
    // Each reading of this file asks for it again, so only the depth limit ends the recursion.
    write("Models/self.txt", "Model: self_0\nLoadModels: self.txt\n");
    const IncludeCase cases[] = {
        {"outside the data folders", "../../../../etc/models.txt", "leaves the data folders"},
        {"itself, again and again", "self.txt", "nest deeper than 8"},
        {"missing", "nothing.txt", "Failed to load mesh list 'Models/nothing.txt'"},
    };
    for (const IncludeCase& c : cases) {
        write("Models/models.txt", std::string("LoadModels: ") + c.value + "\n");
        qvtest::LogCapture log;
        loadModelDescriptors("Models/models.txt");
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.what << "\n" << log.text();
        // Reloading gives the next case a fresh start, without models such as self_0 left from
        // this one.
        unloadGraphicsResources();
        loadGraphicsResources();
    }
}

} // namespace
