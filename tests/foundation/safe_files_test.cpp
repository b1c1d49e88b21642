// Files a user can tamper with: only regular files open (a named pipe never blocks), replacements are whole or
// nothing, and per-user files that a full disk left empty get their defaults back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/safe_files.h"
#include "foundation/save_file.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace {

class SafeFiles : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const char* name) const { return (dir / name).string(); }
    std::string pipe(const char* name) const
    {
        const std::string path = at(name);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    fs::path dir = qvtest::makeTempDir("qvsafe");
};

// Runs `body` in a child process whose files may not grow past `bytes` (a full disk, as the writer sees it: writes
// fail with EFBIG), and returns what the body returned.
template <class Body>
bool onFullDisk(rlim_t bytes, Body&& body)
{
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(body() ? 0 : 1);
    }
    // A failed fork (-1) must not reach the wait: waitpid(-1) would reap any child of the test program.
    if (child <= 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    const qvtest::ProgramEnd end = qvtest::waitForChild(child, qvtest::waitLimit);
    EXPECT_TRUE(end.ended) << "the child was still writing after the deadline";
    return end.ended && end.exitCode == 0;
}

} // namespace

TEST_F(SafeFiles, OnlyRegularFilesAreRead)
{
    qvtest::writeFileBytes(dir / "plain", "text");
    qvtest::writeFileBytes(dir / "big", std::string(100, 'x'));
    struct Case {
        std::string path;
        FileProblem expected;
    } cases[] = {
        {at("plain"), FileProblem::none},
        {at("nothing"), FileProblem::missing},
        {at("plain/below"), FileProblem::missing},
        {pipe("pipe"), FileProblem::notRegular}, // would block an ordinary open for ever
        {dir.string(), FileProblem::notRegular},
        {"/dev/zero", FileProblem::notRegular},
        {at("big"), FileProblem::tooLarge},
    };
    for (const Case& c : cases) {
        std::string bytes = "old";
        EXPECT_EQ(readRegularFile(c.path, 50, bytes), c.expected) << c.path;
        EXPECT_EQ(bytes, c.expected == FileProblem::none ? "text" : "") << c.path;
    }
}

TEST_F(SafeFiles, OpeningForWritingNeverBlocksOrTruncatesAnotherKind)
{
    FileProblem problem = FileProblem::none;
    // Nobody reads the pipe: a blocking open would wait for a reader for ever.
    EXPECT_EQ(openRegularStream(pipe("log.txt"), "wb", problem), nullptr);
    EXPECT_EQ(problem, FileProblem::notRegular);

    qvtest::writeFileBytes(dir / "old.txt", "old contents");
    std::FILE* file = openRegularStream(at("old.txt"), "wb", problem);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(problem, FileProblem::none);
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_EQ(qvtest::readFileBytes(dir / "old.txt"), "new") << "a regular file is emptied first";
}

TEST_F(SafeFiles, AReplacementIsWholeOrNothing)
{
    ASSERT_TRUE(writeFileReplacing(at("config.cfg"), "first"));
    ASSERT_TRUE(writeFileReplacing(at("config.cfg"), "second"));
    EXPECT_EQ(qvtest::readFileBytes(dir / "config.cfg"), "second");
    EXPECT_FALSE(fs::exists(replacingTempName(at("config.cfg"))));

    const std::string path = at("config.cfg");
    EXPECT_FALSE(onFullDisk(4, [&] { return writeFileReplacing(path, "a text longer than the disk's room"); }));
    EXPECT_EQ(qvtest::readFileBytes(dir / "config.cfg"), "second") << "the old file stays";
    EXPECT_FALSE(fs::exists(replacingTempName(path))) << "no partial copy is left";

    qvtest::writeFileBytes(replacingTempName(path), "left by a crash");
    EXPECT_TRUE(writeFileReplacing(path, "third")) << "a stale temporary copy does not stop the next write";
    EXPECT_EQ(qvtest::readFileBytes(dir / "config.cfg"), "third");
}

// Whatever someone placed under a writer's temporary name is removed, never written through or waited on: a link
// would carry the bytes into another file (and then stand as the final file), a pipe would take them (and a pipe
// without a reader would hold the writer for ever). The pipe here has a reader, so the old way does not hang.
TEST_F(SafeFiles, AnythingPlantedAtATemporaryNameIsReplacedNotFollowed)
{
    const std::string victim = at("victim");
    struct Writer {
        const char* what;
        std::string target, temporary;
        bool (*write)(const std::string& target);
    };
    const Writer writers[] = {
        {"a replacing write", at("settings.txt"), at("settings.txt.tmp"),
         [](const std::string& target) { return writeFileReplacing(target, "new bytes"); }},
        {"a save", at("game.qvs"), at("game.qvs.tmp"),
         [](const std::string& target) {
             SaveFileWriter out(target);
             return out.commit();
         }},
    };
    for (const Writer& writer : writers) {
        for (const bool link : {true, false}) {
            SCOPED_TRACE(std::string(writer.what) + (link ? ", a link" : ", a pipe"));
            qvtest::writeFileBytes(victim, "keep me");
            int reader = -1;
            if (link) {
                ASSERT_EQ(symlink(victim.c_str(), writer.temporary.c_str()), 0);
            } else {
                pipe(fs::path(writer.temporary).filename().c_str());
                reader = open(writer.temporary.c_str(), O_RDONLY | O_NONBLOCK);
                ASSERT_GE(reader, 0);
            }
            EXPECT_TRUE(writer.write(writer.target));
            EXPECT_EQ(qvtest::readFileBytes(victim), "keep me");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(writer.target)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(writer.temporary)));
            if (reader >= 0) {
                char got[16];
                EXPECT_LE(read(reader, got, sizeof got), 0) << "bytes went into the pipe";
                close(reader);
            }
            fs::remove(writer.target);
        }
    }
}

TEST_F(SafeFiles, UserFilesThatAreMissingEmptyOrUnreadableGetTheirDefaults)
{
    qvtest::writeFileBytes(dir / "empty.ini", "");
    qvtest::writeFileBytes(dir / "edited.ini", "mine");
    fs::create_directory(dir / "folder.ini");
    struct Case {
        std::string path;
        UserFileState expected;
        const char* afterwards; // null: left as it was
    } cases[] = {
        {at("missing.ini"), UserFileState::created, "defaults"},
        {at("empty.ini"), UserFileState::created, "defaults"},
        {at("edited.ini"), UserFileState::present, "mine"},
        {pipe("pipe.ini"), UserFileState::unusable, nullptr},
        {at("folder.ini"), UserFileState::unusable, nullptr},
    };
    for (const Case& c : cases) {
        FileProblem problem = FileProblem::none;
        EXPECT_EQ(ensureUserFile(c.path, "defaults", problem), c.expected) << c.path;
        if (c.afterwards)
            EXPECT_EQ(qvtest::readFileBytes(c.path), c.afterwards) << c.path;
        else
            EXPECT_EQ(problem, FileProblem::notRegular) << c.path;
    }
    // A first start on a full disk leaves nothing behind, so that the next start writes the defaults.
    const std::string path = at("controls.cfg");
    // It says so in one line naming the file.
    EXPECT_TRUE(onFullDisk(0, [&] {
        qvtest::LogCapture log;
        FileProblem problem = FileProblem::none;
        const bool created = ensureUserFile(path, "defaults", problem) == UserFileState::created;
        const std::vector<std::string> lines = log.lines();
        return created && lines.size() == 1 && lines[0].find(path + "\" cannot be written") != std::string::npos;
    }));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SafeFiles, AFolderTakesFilesOnlyWhenOneCanBeWrittenAndKept)
{
    EXPECT_TRUE(folderTakesFiles(dir.string()));
    EXPECT_TRUE(fs::is_empty(dir)) << "the check leaves nothing behind";
    qvtest::writeFileBytes(dir / "file", "x");
    EXPECT_FALSE(folderTakesFiles(at("file")));
    EXPECT_FALSE(folderTakesFiles(at("missing")));
    const std::string folder = dir.string();
    EXPECT_FALSE(onFullDisk(0, [&] { return folderTakesFiles(folder); }));
}
