// A repeated name in an archive that a real peer made: Python's zipfile adds a second
// entry of the same name when asked (with a warning), as zip tools do when a file is added
// again. The first file is kept and the second counted.
#include "archive/engine.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace ts = testing_support;

TEST(RepeatedNames, APythonArchiveWithANameTwiceGivesTheFirstFile) {
    ts::TempDir tmp;
    const std::string script = "import zipfile, warnings\n"
                               "warnings.simplefilter('ignore')\n"
                               "with zipfile.ZipFile('a.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    z.writestr('Fotos/Strand.jpg', 'erste Fassung')\n"
                               "    z.writestr('Fotos/Strand.jpg', 'zweite Fassung')\n";
    ts::WriteFile(tmp.host("make.py"), script);
    ASSERT_EQ(ts::Run("cd '" + tmp.host() + "' && python3 make.py"), 0);
    archive::ExtractReport report = archive::Extract(tmp.program("a.zip"), tmp.program("out"), {});
    EXPECT_EQ(report.extracted, 1);
    EXPECT_EQ(report.repeatedNames, std::vector<std::string>{"Fotos\\Strand.jpg"});
    EXPECT_EQ(ts::ReadFile(tmp.host("out/Fotos/Strand.jpg")), "erste Fassung");
}

} // namespace
