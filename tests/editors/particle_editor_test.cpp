// The particle editor on the null device: the start on the default thrust and on a loaded "thrust", the panels,
// the key edits, the colour texts, which handlers start the preview again, sub-systems by name and New. Every case
// drives the editor through its GUI callback table with the real elements, as a click or a key would.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "editors/internal/particle_editor.h"
#include "editors/internal/particle_editor_parts.h"
#include "gui/gui_callbacks.h"
#include "render/render_state.h"
#include "tests/support/temp_home.h"

using namespace irr;

namespace {

// The editor's state, the callback table and the device globals are process-wide, so SetUp builds
// them on a fresh device for each case and TearDown takes them down again. Cases call finishStart
// themselves, which lets one put a system into the generator before the start chooses what to
// edit.
class ParticleEditor : public testing::Test {
protected:
    void SetUp() override
    {
        // The null driver needs no window or graphics card, yet it builds the same GUI elements
        // and scene nodes, so ids, texts and selections can be read back as in the running
        // program.
        device = createDevice(video::EDT_NULL, {1280, 1024});
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        beginParticleEditor();
    }
    void TearDown() override
    {
        // The editor ends while the device and its globals are still set, because its elements and
        // nodes belong to that device. The globals are cleared before the drop so that nothing
        // global points at a freed device.
        endParticleEditor();
        EXPECT_TRUE(particleEditor.elements.empty());
        EXPECT_EQ(particleEditor.generator, nullptr);
        initDeviceGlobals(nullptr);
        device->drop();
    }

    // The rest of the start, without the particle files: no "thrust" is known, so it starts on the default thrust.
    void finishStart()
    {
        // The edited system is chosen first, since the scene plays it and the panels show its
        // values.
        chooseEditedSystem();
        buildParticleEditorScene();
        buildParticleEditorGui();
    }

    gui::IGUIElement* root() const { return device->getGUIEnvironment()->getRootGUIElement(); }
    gui::IGUIElement* box(int id) const { return findEditBox(root(), id); }
    // A missing box gives a text no row expects, so a lost element fails as a readable mismatch
    // instead of a crash. The setter below has no such guard and needs the box to exist.
    std::wstring text(int id) const { return box(id) ? box(id)->getText() : L"<none>"; }
    void type(int id, const wchar_t* value) const { box(id)->setText(value); }

    // Walks the whole element tree with an explicit stack and matches both id and kind. The id
    // alone is not enough: 116 and 186 are each shared by an edit box and the button beside it.
    template <class T>
    T* element(int id, gui::EGUI_ELEMENT_TYPE kind) const
    {
        std::vector<gui::IGUIElement*> open{root()};
        while (!open.empty()) {
            gui::IGUIElement* at = open.back();
            open.pop_back();
            // The kind is compared before the cast because static_cast checks nothing at run time;
            // T must be the interface that belongs to the kind.
            if (at->getID() == id && at->getType() == kind)
                return static_cast<T*>(at);
            for (gui::IGUIElement* child : at->getChildren())
                open.push_back(child);
        }
        return nullptr;
    }
    gui::IGUIListBox* list(int id) const { return element<gui::IGUIListBox>(id, gui::EGUIET_LIST_BOX); }
    gui::IGUIButton* button(int id) const { return element<gui::IGUIButton>(id, gui::EGUIET_BUTTON); }

    std::vector<std::wstring> items(int id) const
    {
        std::vector<std::wstring> out;
        for (u32 i = 0; i < list(id)->getItemCount(); ++i)
            out.push_back(list(id)->getListItem(i));
        return out;
    }

    // The event as the GUI would hand it to the table under the caller's id; the handler's answer.
    bool fire(gui::IGUIElement* caller, int kind) const
    {
        // The table is searched by id alone and the kind of event travels in the record. An
        // element without an entry answers false, the same as a handler that declines.
        const GuiCallbackEntry* entry = findGuiCallback(caller->getID());
        return entry && runGuiCallback(*entry, GUIEvent{caller, nullptr, kind});
    }
    bool enter(int id) const { return fire(box(id), GEVT_EditBox_Enter_Pressed); }
    bool click(int id) const { return fire(button(id), GEVT_Clicked); }

    // Whether the preview started again: the running system had particles, a new one has none yet.
    unsigned liveParticles() const { return particleEditor.generator->statistics().liveParticles; }
    // Ten steps of 0.1 add up to one second. They are kept short because a single step of half a
    // second or more is skipped, which the pause case checks.
    void runPreview()
    {
        for (int i = 0; i < 10; ++i)
            updatePreviewSystems(0.1f);
        // A fatal assertion in a helper leaves only the helper, so the calling case still runs on
        // after a failure here.
        ASSERT_GT(liveParticles(), 0u);
    }

    // Follows the editor's pointer on each call, so a case reads the current descriptor and not
    // one it remembered before a click.
    ps::ParticleSystemDescriptor& edited() const { return *particleEditor.edited; }

    IrrlichtDevice* device = nullptr;
    qvtest::TempHome home;
};

TEST_F(ParticleEditor, StartsOnTheDefaultThrustAndWritesNothing)
{
    finishStart();
    static const struct {
        int id;
        const wchar_t* shown;
    } rows[] = {
        {111, L"0.05"}, {112, L"0.10"}, {120, L"10.00"}, {121, L"11.00"}, {130, L"5.00"}, {131, L"6.00"},
        {211, L"1.000"}, {212, L"2.000"}, {213, L"0.000"}, {221, L"00FFFF00"}, {222, L"00FFC800"}, {223, L"0.000"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(text(row.id), row.shown) << "box " << row.id;
    auto* spread = element<gui::IGUIScrollBar>(110, gui::EGUIET_SCROLL_BAR);
    // Position 720 sets a spread of 180 in the restart case, four positions to one unit, so 24
    // here stands for a spread of 6.
    EXPECT_EQ(spread->getPos(), 24);
    EXPECT_EQ(items(115), (std::vector<std::wstring>{L"smoke", L"dust"}));
    EXPECT_EQ(items(210), (std::vector<std::wstring>{L"0.000", L"0.450", L"1.000"}));
    EXPECT_EQ(items(220), (std::vector<std::wstring>{L"0.000", L"0.020", L"0.450", L"1.000"}));
    EXPECT_TRUE(items(185).empty());
    EXPECT_EQ(particleEditor.generator->find(L"thrust"), nullptr) << "no \"thrust\" is made or written at start";
    EXPECT_EQ(particleEditor.liveSystems.size(), 1u);
    EXPECT_TRUE(particleEditor.currentName.empty());
    EXPECT_TRUE(particleEditor.currentFile.empty());
}

TEST_F(ParticleEditor, StartsOnACopyOfALoadedThrustThatEditsLeaveUnchanged)
{
    io::IReadFile* file = device->getFileSystem()->createAndOpenFile("Particles/thrust.spr");
    ASSERT_NE(file, nullptr);
    // Filled in by the load with the name the sprite registers, which comes back separately from
    // the path that was opened.
    std::wstring name;
    particleEditor.generator->load(file, name);
    file->drop();
    ASSERT_EQ(name, L"thrust");
    // Taken by value before the start, so the last check compares the stored system with a
    // snapshot and not with itself.
    const ps::ParticleSystemDescriptor loaded = *particleEditor.generator->find(L"thrust");
    finishStart();
    EXPECT_EQ(edited(), loaded);
    EXPECT_EQ(list(210)->getItemCount(), loaded.sizeKeys.size());
    EXPECT_EQ(list(115)->getItemCount(), loaded.materials.size());

    // One plain row and one key row are edited, since a shallow copy could protect the single
    // values and still share the key list.
    type(111, L"7");
    enter(111);
    type(213, L"0.3");
    enter(213);
    EXPECT_FLOAT_EQ(edited().spawn.lower, 7.f);
    EXPECT_EQ(*particleEditor.generator->find(L"thrust"), loaded);
}

TEST_F(ParticleEditor, SizeKeysAreFoundByTheirExactTime)
{
    finishStart();
    type(211, L"3");
    type(212, L"5");
    type(213, L"0.45");
    // Enter in the time box commits all three boxes as one key: 3 and 5 become the range, 0.45 the
    // time. That time already exists among 0, 0.45 and 1, so the count stays at three.
    enter(213);
    ASSERT_EQ(edited().sizeKeys.size(), 3u) << "the key at 0.45 is replaced";
    EXPECT_EQ(edited().sizeKeys[1].value, (ps::SRandomRange<float>{3, 5}));

    type(213, L"0.5");
    enter(213);
    // The new key lands between its neighbours by time, not at the end of the list, and no row
    // stays selected after the list is filled again.
    EXPECT_EQ(items(210), (std::vector<std::wstring>{L"0.000", L"0.450", L"0.500", L"1.000"}));
    EXPECT_EQ(list(210)->getSelected(), -1);

    // With three decimals this would also read 0.450, but as a float it differs from 0.45 by a few
    // of the smallest steps. Removal compares the stored time, not the shown text, so all four
    // keys stay.
    type(213, L"0.4500001");
    click(214);
    EXPECT_EQ(edited().sizeKeys.size(), 4u) << "no key has exactly that time";
    type(213, L"0.5");
    click(214);
    EXPECT_EQ(items(210), (std::vector<std::wstring>{L"0.000", L"0.450", L"1.000"}));

    // Setting the selection from code raises no event, so the change is fired by hand. Row 2 is
    // the key at time 1, whose default range is 15 to 25.
    list(210)->setSelected(2);
    fire(list(210), GEVT_Listbox_Changed);
    EXPECT_EQ(text(211), L"15.000");
    EXPECT_EQ(text(212), L"25.000");
    EXPECT_EQ(text(213), L"1.000");
}

TEST_F(ParticleEditor, ColourKeysTakeShortFormsAndRefuseOtherLengths)
{
    finishStart();
    static const struct {
        const wchar_t* lower;
        bool taken;
        uint32_t colour;
    } cases[] = {
        {L"f80", true, 0xFFF08000},       // each digit the high half of its byte, opaque
        {L"#8f80", true, 0x80F08000},     // alpha first in the four-digit form
        {L"12345678", true, 0x12345678},
        {L"12345", false, 0},             // not 3, 4, 6 or 8 digits: nothing changes
        {L"fgh", false, 0},
    };
    for (const auto& c : cases) {
        // A copy, so a refused text can be shown to leave the whole curve as it was and not merely
        // its length.
        const ps::SBezier<ps::SRandomRange<video::SColor>> before = edited().colourKeys;
        type(221, c.lower);
        type(222, L"000");
        type(223, L"0.7");
        enter(223);
        if (!c.taken) {
            EXPECT_EQ(edited().colourKeys, before) << "text " << std::string(c.lower, c.lower + wcslen(c.lower));
            continue;
        }
        // The first accepted text adds a fifth key at 0.7 to the default four; later ones replace
        // it. It sits at index 3, after 0, 0.02 and 0.45.
        ASSERT_EQ(edited().colourKeys.size(), 5u);
        EXPECT_EQ(edited().colourKeys[3].value.lower.color, c.colour);
        EXPECT_EQ(edited().colourKeys[3].value.upper.color, 0xFF000000u);
    }
    // The last accepted text was 12345678, and the two refused ones after it left the key alone.
    // The box still holds "fgh" at this point, so the value read below must come from the selected
    // key.
    list(220)->setSelected(3);
    fire(list(220), GEVT_Listbox_Changed);
    EXPECT_EQ(text(221), L"12345678");
    EXPECT_EQ(text(223), L"0.700");
    click(224);
    EXPECT_EQ(edited().colourKeys.size(), 4u);
}

TEST_F(ParticleEditor, SpreadSpeedAndSubSystemRemovalRestartThePreviewOtherRowsDoNot)
{
    finishStart();
    particleEditor.generator->getOrCreate(L"burst", true)->life = {0.1f, 0.2f};
    addSubSystem(L"burst", 1, 0);
    // Fills list 185 from the edited system, so the removal at the end of the table has a row to
    // select.
    refreshParticlePanel();
    auto* spread = element<gui::IGUIScrollBar>(110, gui::EGUIET_SCROLL_BAR);
    static const struct {
        const char* what;
        int id;
        const wchar_t* typed;
        bool restarts;
    } cases[] = {
        {"spread", 110, nullptr, true}, {"spawn", 112, L"0.2", false}, {"speed", 121, L"12", true},
        {"life", 130, L"4", false},     {"sub-system removed", 187, nullptr, true},
    };
    for (const auto& c : cases) {
        // Particles are brought back before each edit. No step runs between the handler and the
        // check, so a count of zero can only come from the handler itself.
        runPreview();
        if (c.id == 110) {
            spread->setPos(720);
            fire(spread, GEVT_Scrolled);
        } else if (c.id == 187) {
            list(185)->setSelected(0);
            click(187);
        } else {
            type(c.id, c.typed);
            // Leaving a box commits it too; the other cases use Enter, so both ways are covered.
            fire(box(c.id), GEVT_Focus_Lost);
        }
        EXPECT_EQ(liveParticles() == 0, c.restarts) << c.what;
    }
    // The edits add up over the loop, and each typed box changes one end of its range: spawn keeps
    // its lower 0.05 and takes the upper 0.2, life takes the lower 4 and keeps the upper 6.
    EXPECT_FLOAT_EQ(edited().spread, 180.f);
    EXPECT_EQ(edited().spawn, (ps::SRandomRange<float>{0.05f, 0.2f}));
    EXPECT_EQ(edited().speed, (ps::SRandomRange<float>{10, 12}));
    EXPECT_EQ(edited().life, (ps::SRandomRange<float>{4, 6}));
    EXPECT_TRUE(edited().subSystems.empty());
}

TEST_F(ParticleEditor, ASubSystemByNameMustBeKnownAndNotTheSystemItself)
{
    finishStart();
    particleEditor.generator->getOrCreate(L"burst", true);
    particleEditor.generator->getOrCreate(L"spark", true);
    // Set by hand so that "burst" is a known system and yet the one being edited; its refusal then
    // cannot be put down to an unknown name.
    particleEditor.currentName = L"burst";
    static const struct {
        const wchar_t* typed;
        bool added;
    } cases[] = {{L"burst", false}, {L"__internal", false}, {L"unknown", false}, {L"spark", true}};
    for (const auto& c : cases) {
        type(186, c.typed);
        click(186);
        // An accepted name empties the box for the next one, while a refused name stays there to
        // be corrected.
        EXPECT_EQ(text(186), c.added ? L"" : c.typed);
    }
    ASSERT_EQ(edited().subSystems.size(), 1u);
    EXPECT_EQ(edited().subSystems[0], (ps::ParticleSystemDescriptor::PSysPair{L"spark", 1, 0}));
    EXPECT_EQ(items(185), std::vector<std::wstring>{L"spark"});
}

TEST_F(ParticleEditor, MaterialsByNameMustBeLoadedAndRemoveTheSelectedOne)
{
    finishStart();
    type(116, L"no such material");
    click(116);
    EXPECT_EQ(edited().materials.size(), 2u);
    // Row 0 is "smoke", the first of the two default materials, so "dust" must move up to take its
    // place in both the list and the descriptor.
    list(115)->setSelected(0);
    click(117);
    EXPECT_EQ(items(115), std::vector<std::wstring>{L"dust"});
    ASSERT_EQ(edited().materials.size(), 1u);
    EXPECT_EQ(edited().materials[0].name, L"dust");
    list(115)->setSelected(-1);
    click(117);
    EXPECT_EQ(edited().materials.size(), 1u) << "no selection removes nothing";
}

TEST_F(ParticleEditor, NewEmptiesTheSystemAndForgetsItsFile)
{
    finishStart();
    particleEditor.currentName = L"engine_blue";
    particleEditor.currentFile = "Particles/engine_blue.spr";
    EXPECT_TRUE(click(60));
    // New is not quite a default descriptor: the spread is set to 0 and the state to 1, so both
    // are adjusted here before the whole is compared.
    ps::ParticleSystemDescriptor fresh;
    fresh.spread = 0;
    fresh.state = 1;
    EXPECT_EQ(edited(), fresh);
    EXPECT_TRUE(particleEditor.currentName.empty());
    EXPECT_TRUE(particleEditor.currentFile.empty()) << "so the next Save asks for a file";
    // With no key to show, boxes 211 to 213 hold plain start texts such as "0", while rows bound
    // to a value, such as 111, are formatted with decimals.
    static const struct {
        int id;
        const wchar_t* shown;
    } rows[] = {{111, L"0.00"}, {112, L"1.00"}, {211, L"0"}, {212, L"1"}, {213, L"0"}, {221, L"00000000"},
                {223, L"0.000"}};
    for (const auto& row : rows)
        EXPECT_EQ(text(row.id), row.shown) << "box " << row.id;
    EXPECT_EQ(element<gui::IGUIScrollBar>(110, gui::EGUIET_SCROLL_BAR)->getPos(), 0);
    EXPECT_TRUE(items(115).empty());
    EXPECT_TRUE(items(210).empty());
}

TEST_F(ParticleEditor, PauseHoldsThePreviewAndResetStartsItAgain)
{
    finishStart();
    runPreview();
    // The count is taken just before the pause, so that a step that still aged or spawned
    // particles could show up as a different number.
    const unsigned running = liveParticles();
    EXPECT_TRUE(click(64));
    updatePreviewSystems(0.1f);
    EXPECT_EQ(liveParticles(), running) << "paused";
    // Reset works while paused. It replaces the running system instead of adding one beside it,
    // hence the single live system below.
    EXPECT_TRUE(click(66));
    EXPECT_EQ(liveParticles(), 0u);
    EXPECT_EQ(particleEditor.liveSystems.size(), 1u);
    EXPECT_TRUE(click(63));
    updatePreviewSystems(0.6f);
    EXPECT_EQ(liveParticles(), 0u) << "a step of half a second or more is skipped";
    // Ordinary steps bring particles again, which shows that 63 lifted the pause and that the
    // skipped step left nothing stuck.
    runPreview();
}

}
