// The object icon file over junk: random bytes, an image saved under the name or an empty file read as a document
// without elements, which the loader names in one line instead of loading nothing in silence.
#include <gtest/gtest.h>

#include <filesystem>

#include "render/resources/object_icons.h"
#include "tests/support/file_bytes.h"
#include "tests/support/junk_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

TEST(ObjectIconFile, AFileOfJunkSaysSoOnce)
{
    const std::filesystem::path dir = qvtest::makeTempDir("qvicons");
    const std::string path = (dir / "object_icons.xml").string();
    for (const qvtest::JunkFile& junk : qvtest::junkFiles()) {
        SCOPED_TRACE(junk.kind);
        qvtest::writeFileBytes(path, junk.bytes);
        qvtest::LogCapture log;
        loadObjectIconFile(path);
        EXPECT_TRUE(objectIcons().empty());
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_EQ(log.text().rfind(path + "(1) error OI001", 0), 0u) << log.text();
        unloadObjectIcons();
    }
    std::filesystem::remove_all(dir);
}
