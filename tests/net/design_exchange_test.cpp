// The online design exchange against stand-ins of the design site and the forum on 127.0.0.1 (a Python http.server
// program, its forum behind TLS with a certificate made for the test): list pages, downloads stored under one plain
// name or refused, uploads, logins and a site that never answers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/config_settings.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/user_folders.h"
#include <irrlicht/irrlicht.h>

#include "app/gui_event_type.h"
#include "gui/IGUIExtendedText.h"
#include "gui/IGUIPanel.h"
#include "net/internal/CDesignEntry.h"
#include "net/internal/COnlineExplorer.h"
#include "render/render_state.h"
#include "net/internal/design_exchange.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// --- the list page reader and the download names, without a site ---

struct ListCase {
    // List page text handed to readDesignList: one design per line, each a run of key=value fields
    // separated by bars.
    const char* body;
    std::vector<unsigned> ids; // designs read, in order
    // The value readDesignList must return for the body, which is a count of pages and not of
    // designs.
    unsigned pages;
};

// The page count is the total (tt) divided by the page size (pp), rounded up: 41 designs at 20 a
// page need 3 pages, while 40 need exactly 2. A zero in either field gives 0 pages, so a page size
// of 0 must never reach a division. A body without totals counts as a single page, even when it is
// empty.
TEST(DesignExchangeList, LinesBecomeDesignsAndThePageCountFollowsTheTotals)
{
    const ListCase cases[] = {
        {"i=7|n=Scout|rc=3|r=4.5", {7}, 1},
        {"i=7|n=Scout|tt=41|pp=20", {7}, 3},
        {"i=7|n=Scout|tt=40|pp=20", {7}, 2},
        {"i=7|n=Scout|tt=0|pp=20", {7}, 0},
        {"i=7|n=Scout|tt=5|pp=0", {7}, 0},
        {"i=1|a=Nobody\ni=2|n=Two\n\n", {2}, 1}, // a line without a name adds nothing
        {"=x|x=|i=3|n=Three", {3}, 1},
        {"i=4|n=|n=Four", {4}, 1}, // an empty value is skipped, not taken as an empty name
        {"", {}, 1},
    };
    for (const ListCase& c : cases) {
        // Fresh containers for every case, so the ids compared below come from this body alone.
        std::vector<OnlineDesign> designs;
        std::map<std::string, int> authors;
        EXPECT_EQ(readDesignList(c.body, designs, authors), c.pages) << c.body;
        std::vector<unsigned> ids;
        for (const OnlineDesign& d : designs)
            ids.push_back(d.id);
        EXPECT_EQ(ids, c.ids) << c.body;
    }
}

// The first line carries every field the test reads, together with an unknown one (zz) that must
// do no harm. The second has one rating fewer and an author in capitals, and the third surrounds
// its name with fields that lack a key or a value.
TEST(DesignExchangeList, FieldsAreReadAsTheSiteWritesThem)
{
    std::vector<OnlineDesign> designs;
    std::map<std::string, int> authors;
    readDesignList("i=7|n=Scout|c=123456789012|rc=3|r=4.5|a=Alice|ai=12|t=fast,cheap|zz=1\n"
                   "i=8|n=Brick|rc=2|r=1.0|a=BOB|ai=13\n"
                   "i=9|=x|n=Odd|x=\n",
                   designs, authors);
    ASSERT_EQ(designs.size(), 3u);
    EXPECT_EQ(designs[0].name, L"Scout");
    // 123456789012 lies above 4294967295, the largest 32-bit value, so this fails if the number is
    // narrowed anywhere on its way.
    EXPECT_EQ(designs[0].number, 123456789012);
    EXPECT_TRUE(designs[0].rated);
    EXPECT_FLOAT_EQ(designs[0].rating, 4.5f);
    EXPECT_EQ(designs[0].author, L"Alice");
    EXPECT_EQ(designs[0].tags, (std::vector<std::wstring>{L"fast", L"cheap"}));
    EXPECT_FALSE(designs[1].rated) << "two ratings are not enough";
    EXPECT_EQ(designs[2].name, L"Odd");
    // Authors are keyed by the lower-case form of their name: the page says "Alice" and "BOB", and
    // at() would throw for a key kept as written.
    EXPECT_EQ(authors.at("alice"), 12);
    EXPECT_EQ(authors.at("bob"), 13);
}

// Only the part after the last slash or backslash counts, then leading dots and blanks go, as do
// characters such as colons, stars and line breaks. The extension is added unless one is there in
// any case, so "Scout.XML" stays as it is. When nothing is left, as with "a/", the result is empty
// and no extension is added.
TEST(DesignExchangeNames, AnOfferedNameBecomesOnePlainXmlNameOrNone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Scout.xml", "Scout.xml"},     {"Scout", "Scout.xml"},        {"Scout.XML", "Scout.XML"},
        {"../x", "x.xml"},              {"a/b.xml", "b.xml"},          {"..\\..\\evil.xml", "evil.xml"},
        {"...", ""},                    {"", ""},                       {"a/", ""},
        {" .hidden", "hidden.xml"},     {"we:ird*na|me?", "weirdname.xml"}, {"x\r\nSet: y", "xSet y.xml"},
    };
    for (const auto& [offered, stored] : cases)
        EXPECT_EQ(plainDownloadName(offered), stored) << offered;
    // An overlong name is cut before the extension goes on: 124 characters are 120 letters and the
    // four of ".xml".
    EXPECT_EQ(plainDownloadName(std::string(500, 'a')).size(), 124u);
}

TEST(DesignExchangeNames, TheLoginVerdictIsTheTextAfterTheMarker)
{
    bool failed = false;
    EXPECT_EQ(loginErrorIn("<html>Welcome</html>", failed), "");
    EXPECT_FALSE(failed);
    // The red, bold span is the marker. The message runs from there to the next tag, and the line
    // break, blanks and tab around it are trimmed away.
    EXPECT_EQ(loginErrorIn("<span style=\"color: #ff0000;\"><b>\n Wrong password \t</b>", failed), "Wrong password");
    EXPECT_TRUE(failed);
}

// --- against the stand-ins ---

std::string readAll(const fs::path& file)
{
    // A file that does not exist yet reads as an empty string, because the iterator on an unopened
    // stream is at its end at once. SetUpTestSuite relies on this when it polls for the ports
    // file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a program to its end (at most 60 s); true when it exited with 0.
bool runToEnd(const std::vector<std::string>& arguments)
{
    std::string why;
    const pid_t child = qvtest::spawnChild(arguments, qvtest::mergedEnvironment({}), nullptr, why);
    if (child <= 0)
        return false;
    const qvtest::ProgramEnd end = qvtest::waitForChild(child, std::chrono::seconds(60));
    return end.ended && end.exitCode == 0;
}

// One stand-in program for the whole suite, with a certificate for 127.0.0.1 made by openssl in its folder.
class DesignExchange : public ::testing::Test {
protected:
    // A failed ASSERT only leaves this function, and the host strings are assigned last. They are
    // therefore still null after any earlier failure, and SetUp turns that into a failure of each
    // test.
    static void SetUpTestSuite()
    {
        folder = new fs::path(qvtest::makeTempDir("qv_exchange"));
        const std::string cert = (*folder / "cert.pem").string(), key = (*folder / "key.pem").string();
        // The key is written without a passphrase (-nodes), so nothing has to be typed when it is
        // loaded. The address is also listed as an IP in subjectAltName, since clients check an IP
        // address against that list and not reliably against the common name.
        ASSERT_TRUE(runToEnd({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                              "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1,DNS:localhost"}))
            << "openssl could not make the test certificate";
        const std::string output = (*folder / "ports.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Its complaints about the connections a test drops (the silent one) stay out of the test's output.
        const std::string errors = (*folder / "stand_in_errors.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string why;
        const std::string script = (qvtest::sourceDir() / "tests/net/design_exchange_stand_in.py").string();
        standIn = qvtest::spawnChild({"/usr/bin/python3", script, cert, key}, qvtest::mergedEnvironment({}), &actions,
                                     why);
        // Released before the assertion, which may return from the function.
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_GT(standIn, 0) << why;
        // Waits for the end of the line and not just for some text, so that a half-written port
        // number is never parsed.
        ASSERT_TRUE(qvtest::waitUntil([&] { return readAll(output).find('\n') != std::string::npos; }))
            << "the stand-in never listened";
        int plain = 0, tls = 0;
        ASSERT_EQ(std::sscanf(readAll(output).c_str(), "PORTS %d %d", &plain, &tls), 2);
        plainHost = new std::string("127.0.0.1:" + std::to_string(plain));
        tlsHost = new std::string("https://127.0.0.1:" + std::to_string(tls));
        // The certificate is self-signed, so no system store vouches for it. The variable holds
        // its path until TearDownTestSuite removes it.
        setenv("QUORVANE_TEST_CA_FILE", cert.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        unsetenv("QUORVANE_TEST_CA_FILE");
        if (standIn > 0 && qvtest::signalChild(standIn, SIGTERM))
            qvtest::waitForChild(standIn, std::chrono::seconds(20));
        standIn = -1;
        if (folder)
            fs::remove_all(*folder);
        delete folder;
        delete plainHost;
        delete tlsHost;
        folder = nullptr;
        plainHost = tlsHost = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(plainHost && tlsHost) << "no stand-in";
        savedDesignHost = configSettings.sDesignHost;
        savedForumHost = configSettings.sForumHost;
        savedGamesFolder = foundationState.gamesFolder;
        // Moves the games folder below the temporary home, the tree that filesUnderHome() lists,
        // so that tests do not write into the real user's folder.
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        configSettings.sDesignHost = *plainHost;
        configSettings.sForumHost = *tlsHost;
    }
    void TearDown() override
    {
        // Drops the shared explorer while the test's settings still apply, so the next test starts
        // with a new one. The window test has already deleted it by this point, so a second call
        // has to be harmless.
        COnlineExplorer::deleteInstance();
        configSettings.sDesignHost = savedDesignHost;
        configSettings.sForumHost = savedForumHost;
        foundationState.gamesFolder = savedGamesFolder;
    }
    static fs::path layouts() { return fs::path(perUserRoot()) / "Script Data" / "Layouts"; }
    // Every file below the home folder, relative to it.
    std::vector<std::string> filesUnderHome() const
    {
        std::vector<std::string> files;
        // Only regular files are listed. Folders created on the way to the layouts do not count as
        // leftovers.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(home.path()))
            if (e.is_regular_file())
                files.push_back(fs::relative(e.path(), home.path()).string());
        return files;
    }
    std::string recorded(COnlineExplorer& explorer) { return explorer.fetchHome("http://" + *plainHost + "/recorded"); }

    static inline fs::path* folder = nullptr;
    static inline pid_t standIn = -1;
    static inline std::string* plainHost = nullptr;
    static inline std::string* tlsHost = nullptr;
    qvtest::TempHome home;
    std::string savedDesignHost, savedForumHost, savedGamesFolder;
};

TEST_F(DesignExchange, AListPageIsFetchedAndItsNamesAndAuthorsAreKnownAfterwards)
{
    COnlineExplorer explorer;
    std::vector<OnlineDesign> designs;
    ASSERT_TRUE(explorer.listPage(designs, 1, 0)) << explorer.getLastError();
    ASSERT_EQ(designs.size(), 3u);
    EXPECT_EQ(designs[0].id, 7u);
    EXPECT_TRUE(designs[0].rated);
    EXPECT_FALSE(designs[1].rated);
    EXPECT_EQ(explorer.pageCount(), 3u);
    // Both lookups work from the page just listed and give -1 for a name that was not on it. The
    // author is found in any case, as "ALICE" shows.
    EXPECT_EQ(explorer.findDesignId("Scout"), 7);
    EXPECT_EQ(explorer.findDesignId("Nobody"), -1);
    EXPECT_EQ(explorer.findAuthorId("ALICE"), 12);
    EXPECT_EQ(explorer.findAuthorId("carol"), -1);
}

struct DownloadCase {
    unsigned id;
    const char* stored; // null: refused
};

TEST_F(DesignExchange, DownloadsAreStoredUnderOnePlainNameInTheLayoutsOrRefused)
{
    const DownloadCase cases[] = {
        {1, "x.xml"},   // offered as "../x"
        {2, "b.xml"},   // offered as "a/b.xml"
        {3, nullptr},   // no file name at all
        {4, nullptr},   // a body past the reply limit
        {6, nullptr},   // "...": nothing left of the name
        {404, nullptr}, // the site's error page
    };
    COnlineExplorer explorer;
    std::vector<std::string> expected;
    for (const DownloadCase& c : cases) {
        // Marker values: a refused download must leave the name alone, and a stored one must
        // replace it and bring the progress to 1.
        std::string name = "unchanged";
        float progress = -1;
        const bool stored = explorer.download(name, c.id, &progress);
        EXPECT_EQ(stored, c.stored != nullptr) << c.id << ": " << explorer.getLastError();
        if (c.stored) {
            EXPECT_EQ(name, c.stored);
            EXPECT_EQ(readAll(layouts() / c.stored), "<design name='Scout'/>\n");
            EXPECT_FLOAT_EQ(progress, 1.f);
            expected.push_back(fs::relative(layouts() / c.stored, home.path()).string());
        } else {
            EXPECT_EQ(name, "unchanged");
            EXPECT_FALSE(explorer.getLastError().empty()) << c.id;
        }
        // The outcome is also kept per design id, and it has to agree with what download()
        // returned.
        EXPECT_EQ(explorer.downloadResult(c.id).failed, c.stored == nullptr);
    }
    // Nothing outside the layouts, and no temporary file left behind by the refusals.
    std::vector<std::string> files = filesUnderHome();
    // Directory iteration has no fixed order, so both lists are sorted before they are compared.
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

TEST_F(DesignExchange, ADownloadReplacesAnOlderFileOfItsName)
{
    fs::create_directories(layouts());
    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // download starts.
    std::ofstream(layouts() / "Scout.xml") << "old";
    COnlineExplorer explorer;
    std::string name;
    ASSERT_TRUE(explorer.download(name, 5, nullptr)) << explorer.getLastError();
    EXPECT_EQ(readAll(layouts() / "Scout.xml"), "<design name='Scout'/>\n");
}

TEST_F(DesignExchange, ASilentSiteFailsWithinItsTimeOuts)
{
    COnlineExplorer explorer;
    // Shared between the two threads, hence atomic. The body is a plain string and may be read
    // only after the join below.
    std::atomic<bool> done{false};
    std::string body = "unchanged";
    qvtest::TestThread request([&] {
        body = explorer.fetchHome("http://" + *plainHost + "/silent");
        done = true;
    });
    // The explorer's time-outs are 4 s: a request that is still waiting after 5 s has none.
    EXPECT_TRUE(qvtest::waitUntil([&] { return done.load(); }, std::chrono::seconds(5)));
    request.join();
    EXPECT_EQ(body, "");
    EXPECT_FALSE(explorer.getLastError().empty());
}

TEST_F(DesignExchange, AnUploadAfterTheLoginSendsTheClientAndTheLayoutAsXml)
{
    fs::create_directories(layouts());
    const fs::path file = layouts() / "Mine.xml";
    std::ofstream(file) << "<design name='Mine'/>";
    COnlineExplorer explorer;
    // The file exists at this point, so the missing login is the only reason for the refusal.
    EXPECT_FALSE(explorer.upload(nullptr, file.string()));
    EXPECT_EQ(explorer.getLastError(), "Need to be logged in");
    ASSERT_TRUE(explorer.login("pilot", "right one")) << explorer.getLastError();
    EXPECT_TRUE(explorer.loginResult("pilot", "right one").done);
    EXPECT_FALSE(explorer.loginResult("pilot", "right one").failed);
    float progress = -1;
    ASSERT_TRUE(explorer.upload(&progress, file.string())) << explorer.getLastError();
    const std::string parts = recorded(explorer);
    EXPECT_NE(parts.find("client|text/plain|1\n"), std::string::npos) << parts;
    EXPECT_NE(parts.find("layout|text/xml|<design name='Mine'/>"), std::string::npos) << parts;
    // Still logged in here, so this refusal comes from the missing file.
    EXPECT_FALSE(explorer.upload(nullptr, (layouts() / "Missing.xml").string()));
}

struct LoginCase {
    const char* forum; // null: the TLS stand-in
    const char* password;
    bool loggedIn;
    const char* error;
    bool reachesForum;
};

TEST_F(DesignExchange, TheLoginGoesOnlyToASecureForumAndReportsItsRefusal)
{
    const std::string plainForum = "http://" + *plainHost;
    const LoginCase cases[] = {
        {nullptr, "wrong", false, "Password incorrect", true},
        {nullptr, "right one", true, "", true},
        {plainForum.c_str(), "right one", false, "The forum login needs a secure (https) address", false},
    };
    for (const LoginCase& c : cases) {
        configSettings.sForumHost = c.forum ? c.forum : *tlsHost;
        // A new explorer for each case, so that a login from an earlier one cannot carry over.
        COnlineExplorer explorer;
        const std::string before = recorded(explorer);
        EXPECT_EQ(explorer.login("pilot", c.password), c.loggedIn) << c.password;
        EXPECT_EQ(explorer.getLastError(), c.error);
        EXPECT_EQ(recorded(explorer) != before, c.reachesForum) << "the stand-in's login count";
    }
}

// The community window on the null driver: the site's home text, a page of design rows, Back and Forward, a
// download from a row's name.
class CommunityWindow : public DesignExchange {
protected:
    void SetUp() override
    {
        DesignExchange::SetUp();
        irr::SIrrlichtCreationParameters parameters;
        // The null driver draws nothing and needs no display, yet it still provides the GUI
        // environment that the window is built in.
        parameters.DriverType = irr::video::EDT_NULL;
        device = irr::createDeviceEx(parameters);
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
    }
    void TearDown() override
    {
        DesignExchange::TearDown(); // the explorer's window goes before the device
        // The globals are cleared before the drop, so none of them is left pointing at a destroyed
        // device.
        initDeviceGlobals(nullptr);
        if (device)
            device->drop();
    }
    static std::vector<CDesignEntry*> rows(const COnlineExplorer& explorer)
    {
        std::vector<CDesignEntry*> found;
        // The list panel may hold other elements as well, so the rows are picked out by their type
        // and kept in child order.
        for (irr::gui::IGUIElement* child : explorer.listPanel()->getChildren())
            if (auto* row = dynamic_cast<CDesignEntry*>(child))
                found.push_back(row);
        return found;
    }
    static void click(COnlineExplorer& explorer, irr::gui::IGUIElement* button)
    {
        // Hands the event straight to the explorer, with no mouse position or focus involved.
        explorer.OnEvent(GUIEvent{button, nullptr, GEVT_Clicked});
    }
    irr::IrrlichtDevice* device = nullptr;
};

TEST_F(CommunityWindow, ShowsTheHomeTextThenPagesOfDesignsWithBackAndForward)
{
    COnlineExplorer* explorer = COnlineExplorer::getInstance(true);
    ASSERT_NE(explorer->communityWindow(), nullptr);
    // The rectangle is given by its corners, which makes the window 600 wide and 480 high.
    EXPECT_EQ(explorer->communityWindow()->getRelativePosition(), irr::core::recti(100, 130, 700, 610));
    EXPECT_TRUE(explorer->homeText()->isVisible());
    EXPECT_NE(std::wstring(explorer->homeText()->getText()).find(L"Welcome to the exchange"), std::wstring::npos);
    ASSERT_GE(explorer->homeText()->getLinkCount(), 1u);
    EXPECT_EQ(explorer->homeText()->getLink(0).kind, 7);
    EXPECT_EQ(explorer->homeText()->getLink(0).id, 10u);

    explorer->showPage(ExplorerPage::designList, 1, 0);
    EXPECT_FALSE(explorer->homeText()->isVisible());
    const std::vector<CDesignEntry*> shown = rows(*explorer);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->getDesignId(), 7u);
    EXPECT_EQ(shown[1]->getRelativePosition().UpperLeftCorner.Y, 42);
    EXPECT_NE(std::wstring(shown[0]->getRatingText()->getText()).find(L"4.5"), std::wstring::npos);
    for (int star = 0; star < 5; ++star) {
        EXPECT_NE(shown[0]->starColor(star), irr::video::SColor(0x78C8C8C8)) << "4.5 rounds to five lit stars";
        EXPECT_EQ(shown[1]->starColor(star), irr::video::SColor(0x78C8C8C8)) << "an unrated design lights none";
    }

    irr::gui::IGUIElement* back = nullptr;
    irr::gui::IGUIElement* forward = nullptr;
    for (irr::gui::IGUIElement* child : explorer->communityWindow()->getChildren()) {
        // The buttons are recognised by their translated caption, so the search works in whatever
        // language is loaded.
        if (translate(L"#CM_Back") == child->getText())
            back = child;
        else if (translate(L"#CM_Forward") == child->getText())
            forward = child;
    }
    ASSERT_TRUE(back && forward);
    click(*explorer, back);
    EXPECT_TRUE(explorer->homeText()->isVisible());
    // Going back must remove the rows as well as show the home text again. Forward then has to
    // bring all three back.
    EXPECT_TRUE(rows(*explorer).empty());
    click(*explorer, forward);
    EXPECT_EQ(rows(*explorer).size(), 3u);

    // A design the site does not have: the error page says why.
    explorer->downloadFromRow(404);
    EXPECT_TRUE(explorer->errorText()->isVisible() || explorer->errorText()->getParent()->isVisible());
    EXPECT_NE(std::wstring(explorer->errorText()->getText()), L"");
    explorer->downloadFromRow(5);
    // The same text element also reports success, naming the stored file.
    EXPECT_NE(std::wstring(explorer->errorText()->getText()).find(L"Scout.xml"), std::wstring::npos);
    EXPECT_TRUE(fs::exists(layouts() / "Scout.xml"));

    irr::gui::IGUIElement* window = explorer->communityWindow();
    // The extra reference keeps the window alive past deleteInstance(), so its parent can still be
    // examined. Without it the check below could read freed memory.
    window->grab();
    COnlineExplorer::deleteInstance();
    EXPECT_EQ(window->getParent(), nullptr) << "the window goes with the explorer";
    window->drop();
}

}
