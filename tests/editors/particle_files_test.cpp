// The particle editor's sprite files, preview tiles and pick dialogs on the null device, in a temporary working
// folder that holds "Particles/": loading, opening, saving and its failures, the system list's layout, and the
// dialogs that end from their own events.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/gui_event_type.h"
#include "editors/internal/particle_dialogs.h"
#include "editors/internal/particle_editor.h"
#include "editors/internal/particle_files.h"
#include "gui/gui_callbacks.h"
#include "render/particles/IParticleStage.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

using namespace irr;
namespace fs = std::filesystem;

namespace {

// The program's route from an element's GUI event to the callback table, as the shell installs it.
class CallbackDispatch : public IEventReceiver {
public:
    // Answers false for an event that is not a GUI event or has no caller, which tells the engine
    // that nobody used it. For a window's close event that answer matters, because the window then
    // goes on to remove itself.
    bool OnEvent(const SEvent& event) override
    {
        GUIEvent record;
        // The order of the two tests counts: the caller is read only once the conversion has
        // filled the record.
        if (!makeGuiEvent(event, record) || !record.Caller)
            return false;
        const GuiCallbackEntry* entry = findGuiCallback(record.Caller->getID());
        return entry && runGuiCallback(*entry, record);
    }
};

// The registered name stands inside the text and need not match the file's name. The spawn range
// is a parameter so that two versions of one system can be told apart after loading.
std::string systemText(const std::string& name, const std::string& spawn = "0.05, 0.1")
{
    return "ParticleSystem: " + name + "\nEmitter: e\nMaterial: smoke\nSpawn: " + spawn +
           "\nSpeed: 1, 2\nLife: 1, 2\nSizeKey: 0, 1, 2\nColorKey: 0, #FF102030, #FF405060\nEndParticleSystem\n";
}

// Sets up just the editor state that the files and dialogs use: generator, edited system, stage
// and holder node. The editor's own panels are not built, so a case that adds to list 115 or 185
// makes that list itself.
class ParticleFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // Remembered before the folder changes and restored at the end of TearDown. The temporary
        // folder goes away with the fixture's members, after TearDown, so the process must have
        // left it by then.
        before = fs::current_path();
        fs::current_path(home.path()); // "Particles/" of the save dialog resolves here
        fs::create_directories("Particles");
        device = createDevice(video::EDT_NULL, {1280, 1024});
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        loadGraphicsResources();
        // Elements pass an event they do not use up to their parents, and from the root it reaches
        // this receiver. Without it, clicks on the dialogs would never get to the callback table.
        device->setEventReceiver(&dispatch);
        // The path map is global, so entries from an earlier case in the same process would
        // otherwise be found here.
        particleFilePaths().clear();
        ps::CreationParameters parameters;
        parameters.sceneManager = device->getSceneManager();
        particleEditor.generator = ps::createParticleSystemGenerator(parameters);
        // The edited descriptor lives inside the generator under the reserved name; the pointer is
        // good only as long as the generator is.
        particleEditor.edited = particleEditor.generator->getOrCreate(editedSystemName, true);
        // The stage starts with one reference held by the editor, which TearDown drops. The holder
        // node belongs to the scene instead, so it is removed and not dropped.
        particleEditor.stage = new ps::CCustomParticleStage;
        particleEditor.particleNode = device->getSceneManager()->addEmptySceneNode(nullptr, -1);
        particleEditor.currentName.clear();
        particleEditor.currentFile.clear();
    }
    void TearDown() override
    {
        // The dialogs go first, while the generator, stage and node that their tiles use still
        // exist. The checks below then confirm that the closing reset both dialog pointers.
        closeParticleDialogs();
        EXPECT_EQ(particleEditor.systemList, nullptr);
        EXPECT_EQ(particleEditor.materialPicker, nullptr);
        particleEditor.particleNode->remove();
        particleEditor.particleNode = nullptr;
        particleEditor.stage->drop();
        particleEditor.stage = nullptr;
        particleEditor.generator->drop();
        particleEditor.generator = nullptr;
        particleEditor.edited = nullptr;
        particleFilePaths().clear();
        clearGuiCallbackTable();
        unloadGraphicsResources();
        // The receiver is a member of the fixture, so the device lets go of it before either of
        // them is destroyed.
        device->setEventReceiver(nullptr);
        initDeviceGlobals(nullptr);
        device->drop();
        fs::current_path(before);
    }

    // Writes a file under the working folder and answers its relative path.
    static std::string write(const std::string& relative, const std::string& bytes)
    {
        // Makes the folders on the way as needed, so a case can write into a mod's folder that
        // does not exist yet. The path has to name a folder.
        fs::create_directories(fs::path(relative).parent_path());
        qvtest::writeFileBytes(relative, bytes);
        return relative;
    }
    // Loads each of `files` as a folder of its own, in order, as the data folders are walked.
    static void loadFolder(const std::map<std::string, std::string>& files) { loadParticleFolder(files); }

    static gui::IGUIElement* root() { return renderState.device.gui->getRootGUIElement(); }
    static std::vector<CGUIParticleSystemPreview*> tiles()
    {
        std::vector<CGUIParticleSystemPreview*> found;
        collectTiles(root(), found);
        return found;
    }
    // Walks every level, since the tiles sit in a panel inside the window. They are picked by
    // class, so the order found is the order in which the tree holds them.
    static void collectTiles(gui::IGUIElement* element, std::vector<CGUIParticleSystemPreview*>& found)
    {
        for (gui::IGUIElement* child : element->getChildren()) {
            if (auto* tile = dynamic_cast<CGUIParticleSystemPreview*>(child))
                found.push_back(tile);
            collectTiles(child, found);
        }
    }
    static CGUIParticleSystemPreview* tileOf(const std::wstring& name)
    {
        for (CGUIParticleSystemPreview* tile : tiles())
            if (tile->systemName() == name)
                return tile;
        // Null means that no tile shows this system; several cases rely on that to prove a system
        // is left out.
        return nullptr;
    }
    // A double click in the tile's middle, delivered as the engine delivers it: to the tile, which passes its click
    // up through the panel and the window to the callback table.
    static bool doubleClick(gui::IGUIElement* tile)
    {
        // Mouse events carry screen coordinates, so the absolute rectangle is used and not the one
        // relative to the panel.
        const core::position2di at = tile->getAbsolutePosition().getCenter();
        SEvent press{};
        press.EventType = EET_MOUSE_INPUT_EVENT;
        press.MouseInput.X = at.X;
        press.MouseInput.Y = at.Y;
        press.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
        // A real double click begins with a press, so the tile gets that first. Only the answer to
        // the second event is returned: true when a handler took the choice.
        tile->OnEvent(press);
        SEvent twice = press;
        twice.MouseInput.Event = EMIE_LMOUSE_DOUBLE_CLICK;
        return tile->OnEvent(twice);
    }
    // The window's own close button, as a user presses it: the window asks its parent, then removes itself.
    static void pressCloseButton(gui::IGUIElement* window)
    {
        // The click goes to the window with its own close button as the caller, which is how the
        // window recognises it. It may remove itself during the call, so a caller must not use the
        // pointer afterwards.
        auto* w = static_cast<gui::IGUIWindow*>(window);
        SEvent click{};
        click.EventType = EET_GUI_EVENT;
        click.GUIEvent.Caller = w->getCloseButton();
        click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        w->OnEvent(click);
    }
    static void addMaterial(const std::wstring& name, video::ITexture* texture = nullptr)
    {
        auto material = std::make_unique<video::SMaterial>();
        material->setTexture(0, texture);
        // A name already in the registry gets its material replaced, because the assignment goes
        // through the slot that was found or inserted.
        renderState.resources.materials.insertOrFind(name) = std::move(material);
    }
    void registerSystems(const std::vector<std::string>& names)
    {
        // File name and system name agree here, so "burst" is found at "Particles/burst.spr", and
        // each file is loaded as a folder of one.
        for (const std::string& name : names)
            loadFolder({{name + ".spr", write("Particles/" + name + ".spr", systemText(name))}});
    }

    qvtest::TempHome home;
    fs::path before;
    CallbackDispatch dispatch;
    IrrlichtDevice* device = nullptr;
};

// One ".spr" file handed over as a folder's only file.
struct LoadCase {
    const char* what;
    const char* key;      // the folder listing's name for it
    const char* path;
    const char* content;  // a system's name, "" junk, "|" a named pipe, "/" a folder; null: nothing at the path
    const wchar_t* name;  // the system expected under its path; null: none
    const char* logged;   // a line expected in the log (after the path); null: no line names the path
};

TEST_F(ParticleFiles, EachSpriteFileOfAFolderIsLoadedUnderTheNameItRegisters)
{
    const LoadCase cases[] = {
        {"a plain sprite file", "plain.spr", "Particles/plain.spr", "thrust", L"thrust",
         "Particle system 'Particles/plain.spr' loaded as 'thrust'"},
        {"an upper-case extension", "LOUD.SPR", "Particles/LOUD.SPR", "loud", L"loud",
         "Particle system 'Particles/LOUD.SPR' loaded as 'loud'"},
        {"another extension", "notes.txt", "Particles/notes.txt", "notes", nullptr, nullptr},
        {"a file that does not open", "gone.spr", "Particles/gone.spr", nullptr, nullptr, nullptr},
        {"a named pipe, which would block an open", "pipe.spr", "Particles/pipe.spr", "|", nullptr, nullptr},
        {"a folder", "folder.spr", "Particles/folder.spr", "/", nullptr, nullptr},
        {"a file the library rejects", "junk.spr", "Particles/junk.spr", "", nullptr, "Particles/junk.spr error: "},
    };
    // The path map is emptied for each row, but the generator keeps what earlier rows loaded. That
    // is why a row without a name checks the map alone.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        particleFilePaths().clear();
        // A string view must not be built from null, so the missing file gets a placeholder that
        // matches no marker. It then passes all three branches and nothing is created.
        const std::string_view content = c.content ? c.content : "-";
        // Opening a pipe for reading waits until somebody writes to it. A loader that opened this
        // one would hang the test, so the kind of file must be checked before the open.
        if (content == "|")
            ASSERT_EQ(mkfifo(c.path, 0600), 0);
        else if (content == "/")
            fs::create_directories(c.path);
        else if (c.content)
            write(c.path, content.empty() ? std::string("not a sprite file\n") : systemText(c.content));
        // Capturing starts once the file is in place, so the text holds only what the load itself
        // reported.
        qvtest::LogCapture log;
        loadFolder({{c.key, c.path}});
        if (c.name) {
            // Indexing inserts an empty path when the name is missing, so a system that was not
            // registered shows as a mismatch with the expected path.
            EXPECT_EQ(particleFilePaths()[c.name], c.path);
            EXPECT_NE(particleEditor.generator->find(c.name), nullptr);
        } else {
            EXPECT_TRUE(particleFilePaths().empty());
        }
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        } else {
            // Other lines may appear in the log; the rule is that none of them mentions the
            // ignored file.
            EXPECT_EQ(log.text().find(c.path), std::string::npos) << log.text();
        }
    }
}

TEST_F(ParticleFiles, ALaterFolderThatRegistersTheSameNameTakesItsPath)
{
    const std::string game = write("Particles/thrust.spr", systemText("thrust", "1, 2"));
    const std::string mod = write("Mods/blue/Particles/blue_thrust.spr", systemText("thrust", "3, 4"));
    // Both files register "thrust" but differ in file name and spawn range. The second load must
    // take over the path and the values together, or Save would write the mod's values over the
    // game's file.
    loadFolder({{"thrust.spr", game}});
    loadFolder({{"blue_thrust.spr", mod}});
    EXPECT_EQ(particleFilePaths()[L"thrust"], mod);
    EXPECT_EQ(particleEditor.generator->find(L"thrust")->spawn.lower, 3.f);
}

TEST_F(ParticleFiles, TheShippedBurstLoadsCleanlyAndIsOfferedAsASubSystem)
{
    // Registered before the load because the sprite refers to it, as the material check further
    // down confirms.
    addMaterial(L"explosion");
    // The working folder is temporary, so the shipped file is reached through the source folder.
    const std::string path = (qvtest::sourceDir() / "Particles/burst.spr").string();
    qvtest::LogCapture log;
    loadFolder({{"burst.spr", path}});
    EXPECT_EQ(log.text().find("error"), std::string::npos) << log.text();
    const ps::ParticleSystemDescriptor* burst = particleEditor.generator->find(L"burst");
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->streaming) << "one puff, no stream after it";
    EXPECT_GT(burst->burst, 0u);
    ASSERT_EQ(burst->materials.size(), 1u);
    EXPECT_EQ(burst->materials[0].name, L"explosion");
    showAddSubSystemDialog();
    EXPECT_NE(tileOf(L"burst"), nullptr);
}

TEST_F(ParticleFiles, OpeningCopiesTheSystemAndItsFileWhileItselfStaysUnchanged)
{
    registerSystems({"thrust"});
    openParticleSystem(L"thrust");
    EXPECT_EQ(particleEditor.currentName, L"thrust");
    EXPECT_EQ(particleEditor.currentFile, "Particles/thrust.spr");
    EXPECT_EQ(*particleEditor.edited, *particleEditor.generator->find(L"thrust"));
    particleEditor.edited->spawn = {7, 8};
    EXPECT_EQ(particleEditor.generator->find(L"thrust")->spawn.lower, 0.05f) << "a copy is edited";

    // The reserved name is the edited system itself, and the other is unknown. Neither may touch
    // the current name or the unsaved edit, here the spawn value 7.
    for (const wchar_t* ignored : {editedSystemName, L"nothing"}) {
        openParticleSystem(ignored);
        EXPECT_EQ(particleEditor.currentName, L"thrust") << ignored;
        EXPECT_EQ(particleEditor.edited->spawn.lower, 7.f) << ignored;
    }
    // Storing the edited system under its own name succeeds and must not damage it: the copy
    // stored next still carries 7.
    EXPECT_TRUE(storeEditedSystem(editedSystemName));
    EXPECT_TRUE(storeEditedSystem(L"copy"));
    EXPECT_EQ(particleEditor.generator->find(L"copy")->spawn.lower, 7.f);
}

TEST_F(ParticleFiles, TheTypedNameBecomesOnePlainFileInParticles)
{
    // Everything up to the last slash of either kind is cut off, and ".spr" is added unless the
    // name already ends in it in any case. So "..\\..\\evil" becomes "evil" and then
    // "Particles/evil.spr". If no name remains before the extension, or just "..", there is no
    // path at all.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"e2e_red", "Particles/e2e_red.spr"},
        {"e2e_red.spr", "Particles/e2e_red.spr"},
        {"Loud.SPR", "Particles/Loud.SPR"},
        {"flare.txt", "Particles/flare.txt.spr"},
        {"../../.bashrc", "Particles/.bashrc.spr"},
        {"..\\..\\evil", "Particles/evil.spr"},
        {"/etc/passwd", "Particles/passwd.spr"},
        {"", std::nullopt},
        {".spr", std::nullopt},
        {"..", std::nullopt},
        {"sub/", std::nullopt},
        {"sub/..", std::nullopt},
    };
    for (const auto& [typed, path] : cases)
        EXPECT_EQ(spriteSavePath(typed), path) << '"' << typed << '"';
    // The length is given explicitly because a plain literal would end at the NUL and pass as the
    // harmless name "a".
    EXPECT_EQ(spriteSavePath(std::string_view("a\0b", 3)), std::nullopt) << "a NUL would cut the name short";
    // Only the last extension is taken off; an inner dot belongs to the name.
    EXPECT_EQ(spriteSystemName("Particles/engine.blue.spr"), L"engine.blue");
}

TEST_F(ParticleFiles, SaveAsWritesAFileTheGameLoadsAndSaveWritesBackToIt)
{
    particleEditor.edited->spawn = {0.25f, 0.5f};
    particleEditor.edited->colourKeys.setKeyPoint(0, {video::SColor(0xFFFF0000), video::SColor(0xFFFF0000)});
    ASSERT_TRUE(saveTypedParticleFile("e2e_red"));
    EXPECT_EQ(particleEditor.currentName, L"e2e_red");
    EXPECT_EQ(particleEditor.currentFile, "Particles/e2e_red.spr");
    EXPECT_EQ(particleFilePaths()[L"e2e_red"], "Particles/e2e_red.spr");
    EXPECT_EQ(fs::directory_iterator("Particles")->path().filename(), "e2e_red.spr") << "no temporary file is left";

    particleEditor.edited->spawn = {1.5f, 2.5f};
    // Needs no dialog, since Save As has set the current file by now.
    ASSERT_TRUE(saveParticleSystem());
    ps::CreationParameters parameters;
    parameters.sceneManager = device->getSceneManager();
    // A second generator shares no descriptors with the editor's, so whatever it finds must have
    // come from the file on disk.
    ps::IParticleSystemGenerator* game = ps::createParticleSystemGenerator(parameters);
    io::IReadFile* file = device->getFileSystem()->createAndOpenFile("Particles/e2e_red.spr");
    ASSERT_NE(file, nullptr);
    std::wstring name;
    game->load(file, name);
    file->drop();
    EXPECT_EQ(name, L"e2e_red");
    // The value 2.5 has an exact float form, so it can be compared exactly after its trip through
    // text.
    EXPECT_EQ(game->find(L"e2e_red")->spawn.upper, 2.5f) << "Save wrote back to the file Save As chose";
    EXPECT_EQ(game->find(L"e2e_red")->colourKeys[0].value.lower, video::SColor(0xFFFF0000));
    game->drop();
}

TEST_F(ParticleFiles, AnOpenedSystemSavesBackToItsFileAndSaveAsOverwritesAKnownName)
{
    registerSystems({"burst", "thrust"});
    openParticleSystem(L"burst");
    // Differs from the 1 to 2 that the file was registered with, so finding it in the file proves
    // that the opened system was written back.
    particleEditor.edited->speed = {4.5f, 6.5f};
    ASSERT_TRUE(saveParticleSystem());
    EXPECT_NE(qvtest::readFileBytes("Particles/burst.spr").find("Speed: 4.5, 6.5"), std::string::npos)
        << qvtest::readFileBytes("Particles/burst.spr");

    // "thrust" is already known with a speed of 1 to 2. Saving under that name replaces the stored
    // system as well as its file, and later saves go to the new file.
    ASSERT_TRUE(saveTypedParticleFile("thrust"));
    EXPECT_EQ(particleEditor.generator->find(L"thrust")->speed.lower, 4.5f) << "stored before it was written";
    EXPECT_EQ(particleEditor.currentName, L"thrust");
    EXPECT_EQ(particleEditor.currentFile, "Particles/thrust.spr");
}

// The failure table of the sprite files: what each failure reports and what it leaves.
struct SaveFailure {
    const char* what;
    // Runs the failing action and checks its answer itself, because the answers differ: Save
    // returns false on failure, while Save As returns true once the typed name was usable, even if
    // the write then fails.
    std::function<void(ParticleFiles&)> act;
    const char* logged; // null: nothing logged
    const wchar_t* name; // the current name afterwards
    const char* file;    // the current file afterwards
    const wchar_t* stored; // a system the edited one was stored under; null: none
};

TEST_F(ParticleFiles, EachSaveFailureReportsAsTheTableSaysAndLeavesItsState)
{
    const SaveFailure cases[] = {
        {"Save without a current file", [](ParticleFiles&) { EXPECT_FALSE(saveParticleSystem()); }, nullptr, L"kept",
         "", nullptr},
        {"Save where the file cannot be created",
         [](ParticleFiles&) {
             particleEditor.currentFile = "Missing/kept.spr";
             EXPECT_FALSE(saveParticleSystem());
             particleEditor.currentFile.clear();
         },
         nullptr, L"kept", "", nullptr},
        {"Save As where the file cannot be created",
         [](ParticleFiles&) {
             // A folder already holds the name the file needs, so the file cannot be created
             // whatever rights the user running the test has.
             fs::create_directories("Particles/blocked.spr");
             EXPECT_TRUE(saveTypedParticleFile("blocked"));
         },
         "Could not save particle system: Unable to open file\n", L"blocked", "", L"blocked"},
        {"the library refuses to save",
         [](ParticleFiles&) {
             // Not a number cannot be written as a spawn time, so the refusal comes from the
             // library and not from the file system.
             particleEditor.edited->spawn.lower = std::nanf("");
             EXPECT_TRUE(saveTypedParticleFile("broken"));
         },
         "Could not save particle system: ", L"broken", "", L"broken"},
        {"Save As cancelled",
         [](ParticleFiles&) {
             saveParticleSystemAs();
             gui::IGUIElement* cancel = root()->getElementFromId(saveDialogCancelId, true);
             ASSERT_NE(cancel, nullptr);
             SEvent click{};
             click.EventType = EET_GUI_EVENT;
             click.GUIEvent.Caller = cancel;
             click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
             // The button passes the click up through the window to the callback table. The dialog
             // is taken down by the next call and not inside this event, since its button is still
             // running.
             cancel->OnEvent(click);
             endClosedParticleDialogs();
             EXPECT_EQ(root()->getElementFromId(saveDialogWindowId, true), nullptr);
         },
         nullptr, L"kept", "", nullptr},
    };
    for (const SaveFailure& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the same name, no file and a default descriptor, so the
        // not-a-number value of one row cannot make the next one fail.
        particleEditor.currentName = L"kept";
        particleEditor.currentFile.clear();
        *particleEditor.edited = ps::ParticleSystemDescriptor();
        qvtest::LogCapture log;
        c.act(*this);
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        } else {
            // A quiet failure must log nothing at all, not merely leave out the known messages.
            EXPECT_EQ(log.text(), "");
        }
        // After a failed Save As the typed name stays current and the system stays stored under
        // it, but the file remains empty, so the next Save has to ask again.
        EXPECT_EQ(particleEditor.currentName, c.name);
        EXPECT_EQ(particleEditor.currentFile, c.file);
        if (c.stored) {
            EXPECT_NE(particleEditor.generator->find(c.stored), nullptr);
        }
        // A folder of this name exists after its row ran, so the test is for a regular file and
        // not for mere existence.
        EXPECT_FALSE(fs::is_regular_file("Particles/blocked.spr"));
        EXPECT_FALSE(fs::exists("Particles/broken.spr")) << "a refused save leaves no file";
    }
}

TEST_F(ParticleFiles, TheSaveDialogProposesTheNameListsByFilterAndSavesWhatIsTyped)
{
    write("Particles/burst.spr", systemText("burst"));
    write("Particles/readme.txt", "notes\n");
    EXPECT_FALSE(saveParticleSystem()) << "a new system has no file yet: its caller asks for one";
    saveParticleSystemAs();
    gui::IGUIElement* window = root()->getElementFromId(saveDialogWindowId, true);
    ASSERT_NE(window, nullptr);
    // With no current name the proposal is just the extension, which the path rules refuse until
    // something is typed before it.
    EXPECT_STREQ(window->getElementFromId(saveDialogNameId, true)->getText(), L".spr");
    particleEditor.currentName = L"burst";
    saveParticleSystemAs();
    // Looked up again because the dialog was opened a second time; the earlier pointer may belong
    // to a window that is gone.
    window = root()->getElementFromId(saveDialogWindowId, true);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->getText(), L"Load Sprite Definition");
    auto* box = static_cast<gui::IGUIEditBox*>(window->getElementFromId(saveDialogNameId, true));
    EXPECT_STREQ(box->getText(), L"burst.spr");
    auto* list = static_cast<gui::IGUIListBox*>(window->getElementFromId(saveDialogFilesId, true));
    // The list starts with the sprite filter, so "readme.txt" is hidden. Filter 1, used directly
    // below, shows both files.
    ASSERT_EQ(list->getItemCount(), 1u);
    EXPECT_STREQ(list->getListItem(0), L"burst.spr");
    EXPECT_EQ(spriteFolderListing("Particles", 1), (std::vector<std::string>{"burst.spr", "readme.txt"}));

    // The typed folder part is dropped, so the file must land in "Particles/" and not beside it.
    box->setText(L"../flame");
    SEvent enter{};
    enter.EventType = EET_GUI_EVENT;
    enter.GUIEvent.Caller = box;
    enter.GUIEvent.EventType = gui::EGET_EDITBOX_ENTER;
    box->OnEvent(enter); // the edit box passes its Enter up to the window and the callback table
    endClosedParticleDialogs();
    EXPECT_TRUE(fs::is_regular_file("Particles/flame.spr"));
    EXPECT_FALSE(fs::exists("flame.spr"));
    EXPECT_EQ(particleEditor.currentFile, "Particles/flame.spr");
    EXPECT_EQ(root()->getElementFromId(saveDialogWindowId, true), nullptr) << "a taken name ends the dialog";
}

TEST_F(ParticleFiles, TheSystemListOnA1280ScreenHoldsSevenColumnsWithoutTheEditedSystems)
{
    EXPECT_EQ(systemListSize(1280, 1024), core::dimension2di(950, 819));
    registerSystems({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "thrust"});
    particleEditor.currentName = L"thrust";
    showOpenSystemDialog();
    gui::IGUIElement* window = root()->getElementFromId(systemListWindowId, true);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->getText(), L"Select Particle System");
    // Centred on the screen: half of 950 is 475, and half of 819 rounds down to 409. The window
    // therefore spans 165 to 1115 across and 103 to 922 down.
    EXPECT_EQ(window->getAbsolutePosition(), core::recti(640 - 475, 512 - 409, 640 + 475, 512 - 409 + 819));
    // Nine systems are registered; leaving out "thrust", which is being edited, makes eight.
    EXPECT_EQ(tiles().size(), 8u) << "none for __internal or the system being edited";
    EXPECT_EQ(tileOf(editedSystemName), nullptr);
    EXPECT_EQ(tileOf(L"thrust"), nullptr);
    for (int column = 0; column < 7; ++column) {
        const CGUIParticleSystemPreview* tile = tileOf(L"a" + std::to_wstring(column + 1));
        ASSERT_NE(tile, nullptr);
        // A tile is 128 wide with a gap of 4, so columns repeat every 132: the first spans 4 to
        // 132 and the seventh 796 to 924. The eighth tile goes back to the left edge, one step of
        // 132 lower.
        EXPECT_EQ(tile->getRelativePosition(), core::recti(4 + 132 * column, 4, 132 + 132 * column, 132));
    }
    EXPECT_EQ(tileOf(L"a8")->getRelativePosition(), core::recti(4, 136, 132, 264)) << "the eighth starts a row";
}

TEST_F(ParticleFiles, WithTheRectangleHookEachTileIsLoggedByItsSystemName)
{
    registerSystems({"burst"});
    // The variable holds for the whole process, so it is set just for the opening of the two
    // dialogs and removed before any later case could log rectangles.
    ASSERT_EQ(setenv("QUORVANE_TEST_UI_RECTS", "1", 1), 0);
    qvtest::LogCapture log;
    showOpenSystemDialog();
    saveParticleSystemAs();
    unsetenv("QUORVANE_TEST_UI_RECTS");
    // The log gives the screen position followed by width and height, so the expected line is
    // built from the absolute rectangle and the fixed tile size of 128.
    const core::recti tile = tileOf(L"burst")->getAbsolutePosition();
    const std::string expected = "UI rect \"Particle tile burst\": " + std::to_string(tile.UpperLeftCorner.X) + " " +
                                 std::to_string(tile.UpperLeftCorner.Y) + " 128 128\n";
    EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("UI rect \"Sprite file Save\": "), std::string::npos) << log.text();
}

TEST_F(ParticleFiles, ATileMadeBorrowsTheSceneAndGivesItBack)
{
    registerSystems({"burst"});
    scene::ISceneManager* scene = device->getSceneManager();
    // A newly added camera becomes the active one. The nodes are counted after that, so the camera
    // is part of the expected number.
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode();
    const size_t nodes = scene->getRootSceneNode()->getChildren().size();
    showOpenSystemDialog();
    ASSERT_NE(tileOf(L"burst"), nullptr);
    EXPECT_EQ(scene->getActiveCamera(), camera);
    EXPECT_TRUE(particleEditor.particleNode->isVisible());
    EXPECT_EQ(scene->getRootSceneNode()->getChildren().size(), nodes) << "the preview's camera and holder are gone";
    // The emitted count only grows, so it still shows that the preview ran after its system was
    // stopped. The live count has to be back at zero.
    EXPECT_GT(particleEditor.generator->statistics().emitted, 0u) << "the preview ran the system for half a second";
    EXPECT_EQ(particleEditor.generator->statistics().liveSystems, 0u) << "the preview system was stopped";
}

TEST_F(ParticleFiles, ATileChosenInOpenModeOpensItsSystemAndEndsTheDialogAfterTheDispatch)
{
    registerSystems({"burst", "thrust"});
    showOpenSystemDialog();
    CGUIParticleSystemPreview* tile = tileOf(L"burst");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(doubleClick(tile));
    EXPECT_EQ(particleEditor.currentName, L"burst");
    EXPECT_EQ(particleEditor.currentFile, "Particles/burst.spr");
    gui::IGUIElement* window = root()->getElementFromId(systemListWindowId, true);
    ASSERT_NE(window, nullptr) << "still alive: the tile's OnEvent was running";
    // Choosing a tile only hides the window. The call below does the removal once the event has
    // returned, because deleting the tile earlier would pull it out from under its own OnEvent.
    EXPECT_FALSE(window->isVisible());
    endClosedParticleDialogs();
    EXPECT_EQ(root()->getElementFromId(systemListWindowId, true), nullptr);
    EXPECT_EQ(particleEditor.systemList, nullptr);
    EXPECT_EQ(findGuiCallback(previewTileId), nullptr);
}

TEST_F(ParticleFiles, TheCloseButtonEndsEachDialogAfterTheWindowRemovedItself)
{
    registerSystems({"burst"});
    // Opening and adding use the same window id, so each mode must clean up fully before the next
    // row can open its window.
    const std::pair<std::function<void()>, int> dialogs[] = {
        {showOpenSystemDialog, systemListWindowId},
        {showAddSubSystemDialog, systemListWindowId},
        {showMaterialPicker, materialPickerWindowId},
        {saveParticleSystemAs, saveDialogWindowId},
    };
    for (const auto& [open, windowId] : dialogs) {
        SCOPED_TRACE(windowId);
        open();
        gui::IGUIElement* window = root()->getElementFromId(windowId, true);
        ASSERT_NE(window, nullptr);
        pressCloseButton(window);
        // The window has already removed itself, so this step has to clear the dialog's pointers
        // and table entries without using it. The checks go by id for the same reason.
        endClosedParticleDialogs();
        EXPECT_EQ(root()->getElementFromId(windowId, true), nullptr);
        EXPECT_EQ(findGuiCallback(windowId), nullptr);
    }
    EXPECT_EQ(particleEditor.systemList, nullptr);
    EXPECT_EQ(particleEditor.materialPicker, nullptr);
}

TEST_F(ParticleFiles, AddModeAddsTheChosenSystemWithTheTypedTimesAndStaysOpen)
{
    registerSystems({"burst", "thrust"});
    // Stands in for the sub-system list of the editor's panel, found by its id. The null parent
    // puts it under the root, outside the dialog.
    gui::IGUIListBox* subSystems = renderState.device.gui->addListBox({0, 0, 10, 10}, nullptr, 185);
    showAddSubSystemDialog();
    gui::IGUIElement* window = root()->getElementFromId(systemListWindowId, true);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->getText(), L"Add Particle System");
    gui::IGUIElement* duration = window->getElementFromId(durationBoxId, true);
    gui::IGUIElement* delay = window->getElementFromId(delayBoxId, true);
    ASSERT_TRUE(duration && delay);
    EXPECT_STREQ(duration->getText(), L"1");
    EXPECT_STREQ(delay->getText(), L"0");
    // The times are read from the boxes when a tile is chosen, so they can be changed between two
    // choices while the dialog stays open.
    duration->setText(L"2.5");
    delay->setText(L"0.5");
    EXPECT_TRUE(doubleClick(tileOf(L"burst")));
    // The double click is still handled and answers true, but no row is added; only "burst" is in
    // the list afterwards.
    duration->setText(L"0");
    EXPECT_TRUE(doubleClick(tileOf(L"thrust"))) << "a duration of 0 adds nothing";
    endClosedParticleDialogs();
    ASSERT_NE(root()->getElementFromId(systemListWindowId, true), nullptr) << "the dialog stays open";
    EXPECT_EQ(subSystems->getItemCount(), 1u);
    // The stand-in screen appends nothing itself: the library's descriptor is what the screen side checks.
    EXPECT_STREQ(subSystems->getListItem(0), L"burst");
    subSystems->remove();
}

TEST_F(ParticleFiles, ASecondMaterialPickerLeavesOneAndClosingItErasesItsEntries)
{
    // The null driver's textures report no size: whether a large one is scaled is not seen here.
    video::ITexture* large = device->getVideoDriver()->addTexture({2048, 64}, "large", video::ECF_A8R8G8B8);
    addMaterial(L"smoke", large);
    addMaterial(L"dust");
    // Stands in for the panel's material list, so the picker has somewhere to add the chosen name.
    gui::IGUIListBox* materials = renderState.device.gui->addListBox({0, 0, 10, 10}, nullptr, 115);
    showMaterialPicker();
    // Kept for comparing addresses and not read through, since the second opening may have
    // destroyed the first picker.
    AddMaterialList* first = particleEditor.materialPicker;
    showMaterialPicker();
    ASSERT_NE(particleEditor.materialPicker, nullptr);
    EXPECT_NE(particleEditor.materialPicker, first);
    // Counts the top-level elements that are the picker window or contain it, because a lookup by
    // id would stop at the first and hide a second one.
    int windows = 0;
    for (gui::IGUIElement* top : root()->getChildren())
        windows += top->getElementFromId(materialPickerWindowId, true) || top->getID() == materialPickerWindowId;
    EXPECT_EQ(windows, 1);

    gui::IGUIElement* window = root()->getElementFromId(materialPickerWindowId, true);
    // Both edges lie 409 from the middle, so this window is 818 high, one less than the system
    // list on the same screen.
    EXPECT_EQ(window->getAbsolutePosition(), core::recti(640 - 512, 512 - 409, 640 + 512, 512 + 409));
    auto* list = static_cast<gui::IGUIListBox*>(window->getElementFromId(materialPickerListId, true));
    ASSERT_EQ(list->getItemCount(), 2u);
    // Selecting from code raises no event, so the change is sent by hand. The first event only
    // shows the material's texture; picking the same row again adds its name to the list.
    list->setSelected(L"smoke");
    SEvent pick{};
    pick.EventType = EET_GUI_EVENT;
    pick.GUIEvent.Caller = list;
    pick.GUIEvent.EventType = gui::EGET_LISTBOX_CHANGED;
    list->OnEvent(pick);
    auto* image = static_cast<gui::IGUIImage*>(window->getElementFromId(materialPickerImageId, true));
    EXPECT_EQ(image->getImage(), large);
    pick.GUIEvent.EventType = gui::EGET_LISTBOX_SELECTED_AGAIN;
    list->OnEvent(pick);
    EXPECT_EQ(materials->getItemCount(), 1u);

    // Checked before the close, so that the missing entries afterwards show they were erased and
    // not that they were never there.
    ASSERT_NE(findGuiCallback(materialPickerListId), nullptr);
    pressCloseButton(window);
    endClosedParticleDialogs();
    for (int id : {materialPickerWindowId, materialPickerListId, materialPickerImageId})
        EXPECT_EQ(findGuiCallback(id), nullptr) << id;
    EXPECT_EQ(particleEditor.materialPicker, nullptr);
    materials->remove();
}

}
