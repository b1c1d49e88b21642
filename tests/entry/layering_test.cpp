// The folder order as a rule on includes: the repository keeps it, and the check finds each kind of break.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/entry/folder_order.h"
#include "tests/support/temp_home.h"
#include "tools/layers/error_line_check.h"
#include "tools/layers/layer_check.h"
#include "tools/layers/line_loop_check.h"
#include "tools/layers/locale_keys.h"
#include "tools/layers/public_headers.h"
#include "tools/layers/test_threads.h"

namespace fs = std::filesystem;

namespace {

TEST(Layering, NoSourceIncludesALaterFolderOrAnotherFoldersInternals)
{
    const qvlayers::LayerReport report = qvlayers::checkLayers(QV_SOURCE_DIR, qvtest::folderOrder());
    // No violations alone would prove nothing: a wrong root gives no files to read and so none to
    // report. The count makes that case fail.
    EXPECT_GT(report.files, 100u) << "the check read too few files: is " << QV_SOURCE_DIR << " the source folder?";
    EXPECT_TRUE(report.violations.empty()) << qvlayers::describe(report.violations);
}

TEST(Layering, EveryHeaderOutsideInternalIsIncludedByAnotherFolder)
{
    const auto found = qvlayers::findOwnOnlyHeaders(QV_SOURCE_DIR, qvtest::folderOrder());
    EXPECT_TRUE(found.empty()) << qvlayers::describe(found);
}

TEST(Layering, NoTestStartsARawThread)
{
    // Runs over the repository itself; which spellings count as a raw thread is pinned down by the
    // planted tree in ARawThreadInATestIsFoundOutsideTheTestSupport.
    const auto found = qvlayers::checkTestThreads(QV_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << qvlayers::describe(found);
}

TEST(Layering, EveryTextKeyTheShippedScriptsNameHasAnEnglishText)
{
    const auto found = qvlayers::checkLocaleKeys(QV_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << qvlayers::describe(found);
}

// A small tree of two folders, `low` before `high`, with one planted break of each kind beside includes that keep
// the rule.
class LayeringFixtureTree : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test plants its files in a
    // folder of its own and sees none of another's.
    void SetUp() override { root = qvtest::makeTempDir("qvlayers"); }
    void TearDown() override { fs::remove_all(root); }

    // Plants one file at a path relative to root. A second call with the same path replaces the
    // text.
    void write(const std::string& file, const std::string& text)
    {
        fs::create_directories((root / file).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is whole on
        // disk before a check reads it.
        std::ofstream(root / file) << text;
    }

    fs::path root;
};

TEST_F(LayeringFixtureTree, EveryPlantedBreakIsFoundAndNothingElse)
{
    write("low/a.cpp", "#include \"low/a.h\"\n#include <vector>\n  #  include \"high/b.h\"\n");
    write("low/internal/x.h", "#include \"low/a.h\"\n");
    // A folder may include its own internals, and outside/ is not in the order given to the check,
    // so neither line is a break.
    write("low/a.h", "#include \"low/internal/x.h\"\n#include \"outside/y.h\"\n");
    write("high/b.h", "#include \"low/a.h\"\n");
    write("high/c.cpp", "#include \"high/internal/z.h\"\n#include \"low/internal/x.h\"\n");
    write("tests/low/t.cpp", "#include \"low/internal/x.h\"\n#include \"tests/support/s.h\"\n"
                             "#include \"tests/high/h.h\"\n#include \"high/b.h\"\n");
    // Downward includes pass for tests as well, also into the test helpers of an earlier folder.
    write("tests/high/u.cpp", "#include \"tests/low/l.h\"\n#include \"low/a.h\"\n");
    write("bench/b.cpp", "#include \"high/b.h\"\n#include \"low/internal/x.h\"\n");
    // The same rule through angle brackets (where the tree holds the header: <high/if.h> is a system one), and
    // through ./ and ../ from the including file's folder (or, when that names no file, from the root); paths that
    // leave the tree do not count.
    write("tests/high/h.h", "");
    write("low/d.cpp", "#include <high/b.h>\n#include <low/a.h>\n#include <gtest/gtest.h>\n#include <high/if.h>\n");
    write("low/sub/e.cpp", "#include \"../a.h\"\n#include \"../../high/b.h\"\n#include \"../../../outside/y.h\"\n"
                           "#include \"./f.h\"\n");
    // There is no low/sub/high folder, so the path is resolved from the root, where it comes out
    // as high/b.h.
    write("low/sub/m.cpp", "#include \"high/../high/b.h\"\n");
    write("high/g.cpp", "#include \"../high/internal/z.h\"\n#include \"../low/internal/x.h\"\n"
                        "#include <low/internal/x.h>\n#include \"../low/a.h\"\n");
    // Starts with low/ but resolves to high/b.h, the file's own folder: the resolved path must be
    // judged, not its first word.
    write("high/sub/k.cpp", "#include \"low/../high/b.h\"\n");
    write("tests/low/v.cpp", "#include <tests/high/h.h>\n#include \"../../low/a.h\"\n#include \"../high/h.h\"\n");
    const auto found = qvlayers::checkLayers(root, {"low", "high"}).violations;
    struct Expected {
        const char* file;
        int line;
        const char* include;
        const char* reason;
    };
    const char* const upward = "high comes after low in the folder order";
    // Compared index by index, so the order of the report is tested too: low, its tests, high,
    // then bench, with the files sorted inside each. The include is expected as the source spells
    // it, for example ../../high/b.h, not as it resolves.
    const Expected expected[] = {
        {"low/a.cpp", 3, "high/b.h", upward},
        {"low/d.cpp", 1, "high/b.h", upward},
        {"low/sub/e.cpp", 2, "../../high/b.h", upward},
        {"low/sub/m.cpp", 1, "high/../high/b.h", upward},
        {"tests/low/t.cpp", 3, "tests/high/h.h", upward},
        {"tests/low/t.cpp", 4, "high/b.h", upward},
        {"tests/low/v.cpp", 1, "tests/high/h.h", upward},
        {"tests/low/v.cpp", 3, "../high/h.h", upward},
        {"high/c.cpp", 2, "low/internal/x.h", "internal to low"},
        {"high/g.cpp", 2, "../low/internal/x.h", "internal to low"},
        {"high/g.cpp", 3, "low/internal/x.h", "internal to low"},
        {"bench/b.cpp", 2, "low/internal/x.h", "internal to low"},
    };
    // Must stop the test on a mismatch, since the loop uses the index of found to read expected.
    ASSERT_EQ(found.size(), std::size(expected)) << qvlayers::describe(found);
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].file + std::string(":") + std::to_string(expected[i].line));
        EXPECT_EQ(found[i].file, expected[i].file);
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(found[i].include, expected[i].include);
        EXPECT_EQ(found[i].reason, expected[i].reason);
    }
}

// A header outside internal/ is the library's interface: one that only its folder (and the folder's tests) includes
// is refused, whatever the include's spelling, and so is one nothing includes; a header another folder, a benchmark, a
// fuzz target, a tool or the test support includes is public, and so are internal/ headers and <folder>_library.h.
TEST_F(LayeringFixtureTree, AHeaderOnlyItsOwnFolderIncludesBelongsInInternal)
{
    // Four of these five headers lie outside internal/. The three plain ones are reported, though
    // one is named relative to the file and one in angle brackets; low_library.h is exempt by its
    // name.
    write("low/a.cpp", "#include \"low/own.h\"\n#include \"low/internal/x.h\"\n#include \"low/low_library.h\"\n"
                       "#include \"beside.h\"\n#include <low/angle_own.h>\n");
    write("low/own.h", "");
    write("low/beside.h", "");
    write("low/angle_own.h", "");
    // y.h is included only from inside internal/, which is enough to keep it off the list.
    write("low/internal/x.h", "#include \"low/internal/y.h\"\n");
    write("low/internal/y.h", "");
    // Being internal spares a header the advice to move, not the one to delete: nothing includes
    // this one, so it is expected in the list.
    write("low/internal/dead_inside.h", "");
    write("low/low_library.h", "");
    write("low/dead.h", "");
    // Only through a public header of its own folder: still the folder's own.
    write("low/shared.h", "#include \"low/behind.h\"\n");
    write("low/behind.h", "");
    // Both paths are relative to low/sub. The first goes up and back down to low/sub/sub_own.h,
    // which must still count as an include by low.
    write("low/sub/b.cpp", "#include \"../sub/sub_own.h\"\n#include \"./internal/z.h\"\n");
    write("low/sub/sub_own.h", "");
    write("low/sub/internal/z.h", "");
    write("low/tested.h", "");
    // The tests of low count as low, so these includes do not make tested.h or sub_own.h public.
    write("tests/low/t.cpp", "#include \"low/tested.h\"\n#include \"../../low/sub/sub_own.h\"\n");
    // Public: each included from outside the folder, in one of the spellings.
    write("high/c.cpp", "#include \"low/shared.h\"\n#include <low/angle.h>\n#include \"../low/relative.h\"\n"
                        "#include \"high/top.h\"\n");
    write("low/angle.h", "");
    write("low/relative.h", "");
    // The only header of high that is planted here. high/c.cpp includes it and no other folder
    // does, so it is the one finding outside low.
    write("high/top.h", "");
    write("low/for_high_tests.h", "");
    // Tests of another folder do count as outside, which keeps for_high_tests.h off the list.
    write("tests/high/u.cpp", "#include \"low/for_high_tests.h\"\n");
    write("low/for_bench.h", "");
    write("bench/b.cpp", "#include \"low/for_bench.h\"\n");
    write("low/for_fuzz.h", "");
    write("fuzz/f.cpp", "#include \"low/for_fuzz.h\"\n");
    write("low/for_tools.h", "");
    // tools/ is not in the order passed below, yet its includes still make a header public.
    write("tools/w/w.cpp", "#include \"low/for_tools.h\"\n");
    write("low/for_support.h", "");
    write("tests/support/s.h", "#include \"low/for_support.h\"\n");
    const auto found = qvlayers::findOwnOnlyHeaders(root, {"low", "high"});
    const char* const dead = "nothing includes it";
    // Sorted by path. For a header to be moved, the target is the internal/ beside it:
    // low/sub/sub_own.h goes to low/sub/internal/, not to low/internal/.
    const struct {
        const char* header;
        const char* finding;
        const char* into;
    } expected[] = {
        {"high/top.h", "only high includes it", "move it to high/internal/"},
        {"low/angle_own.h", "only low includes it", "move it to low/internal/"},
        {"low/behind.h", "only low includes it", "move it to low/internal/"},
        {"low/beside.h", "only low includes it", "move it to low/internal/"},
        {"low/dead.h", dead, "delete it"},
        {"low/internal/dead_inside.h", dead, "delete it"},
        {"low/own.h", "only low includes it", "move it to low/internal/"},
        {"low/sub/sub_own.h", "only low includes it", "move it to low/sub/internal/"},
        {"low/tested.h", "only low includes it", "move it to low/internal/"},
    };
    ASSERT_EQ(found.size(), std::size(expected)) << qvlayers::describe(found);
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].header);
        EXPECT_EQ(found[i].file, expected[i].header);
        // These findings reuse the fields of an include violation: file holds the header, include
        // holds what was found and reason holds the advice.
        EXPECT_EQ(found[i].include, expected[i].finding);
        // Only the start of the advice is fixed; the words after it may change without breaking
        // the test.
        EXPECT_EQ(found[i].reason.rfind(expected[i].into, 0), 0u) << found[i].reason;
    }
}

// Only a constructed raw thread in a test counts: the class's members, a comment, a longer name, the test support
// (which wraps the thread) and the program's own code do not.
TEST_F(LayeringFixtureTree, ARawThreadInATestIsFoundOutsideTheTestSupport)
{
    write("tests/low/t.cpp", "std::thread worker([] {});\n"
                             "const std::thread::id self = std::this_thread::get_id();\n"
                             "unsigned n = std::thread::hardware_concurrency(); // never a std::thread here\n"
                             "std::vector<std::thread> pool;\n"
                             "qvtest::TestThread fine([] {}); my::std::threads x; std::thread_local_y z;\n");
    // Covers three things at once: a header, a folder below the library's tests, and std::jthread.
    write("tests/high/sub/u.h", "  std::jthread later{[] {}};\n");
    write("tests/support/test_thread.h", "std::thread thread;\n");
    // The exemption holds for the whole of tests/support, not just for the wrapper's own file.
    write("tests/support/deep/w.cpp", "std::thread thread;\n");
    write("low/a.cpp", "std::thread worker([] {});\n");
    const auto found = qvlayers::checkTestThreads(root);
    const struct {
        const char* file;
        int line;
        const char* name;
    } expected[] = {
        {"tests/high/sub/u.h", 1, "std::jthread"},
        {"tests/low/t.cpp", 1, "std::thread"},
        {"tests/low/t.cpp", 4, "std::thread"},
    };
    ASSERT_EQ(found.size(), std::size(expected)) << qvlayers::describe(found);
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].file + std::string(":") + std::to_string(expected[i].line));
        EXPECT_EQ(found[i].file, expected[i].file);
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(found[i].include, expected[i].name);
        // The finding has to point to the wrapper to use instead, so that whoever breaks the rule
        // learns the way out.
        EXPECT_NE(found[i].reason.find("tests/support/test_thread.h"), std::string::npos) << found[i].reason;
    }
}

// A key counts when a script names it whole; the game's texts serve every script, a mod's own only its scripts.
TEST_F(LayeringFixtureTree, AScriptKeyWithNoEnglishTextIsFound)
{
    // The text of #Long ends in a backslash followed by blanks, which still continues it on the
    // next line. So #Inside is part of that text and no key of its own, and the script that names
    // it is reported.
    write("Locales/english.txt", "// texts\n#Known: Known\n#Long: one \\  \n#Inside: still Long\n");
    write("Game Data/gui/a.as", "string a = localize(\"#Known\") + localize(\"#Missing\");\n"
                                "string b = \"#Prefix_\"; string c = \"#Front\" + name;\n"
                                "string e = \"#link:h:ui:x#\"; string f = \"#\"; string g = \"\"; // \"#Commented\"\n"
                                "string h = localize(\"#Inside\") + \"#ModOnly\";\n");
    write("Maps/m.as", "string m = \"#MapMissing\";\n");
    write("Mods/Mine/Locales/english.txt", "#ModOnly: mine\n");
    write("Mods/Mine/Game Data/gui/t.as", "string t = localize(\"#ModOnly\") + localize(\"#Known\");\n"
                                          "string u = \"#ModMissing\";\n");
    // The key exists in the mod Mine, but one mod's texts do not serve another, so it is reported
    // here.
    write("Mods/Other/Game Data/o.as", "string o = \"#ModOnly\";\n");
    // Has the form of a missing key but is not a script, so it must not be read as one.
    write("Game Data/notes.txt", "\"#NotAScript\"\n");
    const auto found = qvlayers::checkLocaleKeys(root);
    // Two findings on one line are listed separately, in the order in which the line names them.
    const struct {
        const char* file;
        int line;
        const char* key;
    } expected[] = {
        {"Game Data/gui/a.as", 1, "#Missing"},
        {"Game Data/gui/a.as", 4, "#Inside"},
        {"Game Data/gui/a.as", 4, "#ModOnly"},
        {"Maps/m.as", 1, "#MapMissing"},
        {"Mods/Mine/Game Data/gui/t.as", 2, "#ModMissing"},
        {"Mods/Other/Game Data/o.as", 1, "#ModOnly"},
    };
    ASSERT_EQ(found.size(), std::size(expected)) << qvlayers::describe(found);
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].file + std::string(":") + std::to_string(expected[i].line));
        EXPECT_EQ(found[i].file, expected[i].file);
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(found[i].include, expected[i].key);
    }
}

TEST(Layering, NoDataFileLineIsFormattedByHand)
{
    const auto found = qvlayers::findHandMadeDataLines(QV_SOURCE_DIR, qvtest::folderOrder());
    EXPECT_TRUE(found.empty()) << qvlayers::describe(found);
}

// Hand-made heads in each spelling, beside the helper's own file and mid-text places that are no data line.
TEST_F(LayeringFixtureTree, EveryHandMadeDataLineIsFoundOutsideTheLogItself)
{
    // Has the same head as a hand-made line but is the log's own file, the one place in foundation
    // where it belongs.
    write("foundation/log.cpp", "emitLine(\"%s(%i) %s%s%s\", file, line, head, text, end);\n");
    write("low/a.cpp",
          "logDataError(f, 1, \"X1\", \"text\");\n"
          "logWarning(\"%s(%i) warning X2: text\\n\", f, 1);\n"
          "logPrint(\"Snapshot:\\n  %s(%i)\\n\", f, 1);\n");
    write("low/sub/b.h", "\n  logError(\"%s(%d) error: text\", f, 1);\n");
    // A wide literal with %ls and %u is the same head in another spelling and counts too.
    write("high/c.cpp", "print(L\"%ls(%u) E1: text\", f, 1);\n");
    // Would be a finding in low or high, but outside/ is not in the list of folders passed to the
    // check.
    write("outside/d.cpp", "logError(\"%s(%i) error: text\", f, 1);\n");
    auto found = qvlayers::findHandMadeDataLines(root, { "foundation", "low", "high" });
    // Sorting by file alone is enough because no file has more than one finding. The order in
    // which the check reports is left open here.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
    const std::pair<const char*, int> expected[] = { { "high/c.cpp", 1 }, { "low/a.cpp", 2 }, { "low/sub/b.h", 2 } };
    ASSERT_EQ(found.size(), std::size(expected)) << qvlayers::describe(found);
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].file, expected[i].first);
        EXPECT_EQ(found[i].line, expected[i].second);
    }
}

TEST(Layering, NoLibraryRunsALineLoopOfItsOwn)
{
    const auto found = qvlayers::findPrivateLineLoops(QV_SOURCE_DIR, qvtest::folderOrder());
    EXPECT_TRUE(found.empty()) << qvlayers::describe(found);
}

// A line loop's calls in each spelling, beside getline splitting a value, mentions in comments and texts, and the
// shared readers' own folder.
TEST_F(LayeringFixtureTree, EveryPrivateLineLoopIsFoundOutsideFoundation)
{
    // Each row becomes one line of the planted files, so row i stands on line i + 1. A row must
    // therefore hold no line break of its own: the \\n in some of them is a backslash and an n in
    // the planted source.
    const struct {
        const char* code;
        bool found;
    } lines[] = {
        {"while (std::getline(in, line)) {", true},
        {"for (int n = 1; getline(in, text); ++n)", true},
        {"std::getline(in, line, '\\n');", true},
        {"std::getline(wide, line, L'\\n');", true},
        {"if (fgets(buffer, sizeof buffer, file))", true},
        {"fgetws(buffer, 64, file);", true},
        {"std::getline(in,", true}, // the arguments go on below: counted
        {"for (std::wstring part; std::getline(parts, part, L',');)", false},
        {"std::getline(values, value, ';');", false},
        {"std::getline(f(a, b), part, '|');", false},
        {"// std::getline(in, line) was the old way", false},
        {"logPrint(\"getline(in, line) is not used\\n\");", false},
        {"readLine(file, line); lineCount(x);", false},
        {"mygetline(in, line);", false},
    };
    std::string text;
    for (const auto& l : lines)
        text += std::string(l.code) + "\n";
    // The same text goes into four files. Only the two in low and high may yield findings:
    // foundation/ holds the shared readers and outside/ is not in the folder list.
    write("low/a.cpp", text);
    write("high/sub/b.h", text);
    write("foundation/text_file.cpp", text);
    write("outside/c.cpp", text);
    auto found = qvlayers::findPrivateLineLoops(root, {"foundation", "low", "high"});
    std::vector<std::string> got, expected;
    for (const auto& v : found)
        got.push_back(v.file + ":" + std::to_string(v.line));
    for (const char* file : {"high/sub/b.h", "low/a.cpp"})
        for (size_t i = 0; i < std::size(lines); ++i)
            if (lines[i].found)
                expected.push_back(std::string(file) + ":" + std::to_string(i + 1));
    // Both lists are sorted as text, where 10 would come before 2. That does no harm, because the
    // two are ordered alike and only their equality matters.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << qvlayers::describe(found);
}

} // namespace
