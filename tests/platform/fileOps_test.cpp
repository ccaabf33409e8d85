#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileOps.h"
#include "testSupport.h"

using platform::WriteFailure;

namespace {

struct NameCase {
  const char* name;
  bool ours;
};

class InterruptedWriteName : public ::testing::TestWithParam<NameCase> {};

TEST_P(InterruptedWriteName, MatchesOnlyOurOwnTemporaryFiles) {
  EXPECT_EQ(platform::isInterruptedWriteName(GetParam().name), GetParam().ours) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterruptedWriteName,
    ::testing::Values(NameCase{".varnix.ini.partial-Ab3dE9", true}, NameCase{".ace.ini.partial-000000", true},
                      NameCase{"varnix.ini.partial-Ab3dE9", false},   // not hidden: someone else's
                      NameCase{".varnix.ini.partial-Ab3dE", false},   // five characters
                      NameCase{".varnix.ini.partial-Ab3dE9x", false}, // seven
                      NameCase{".varnix.ini.partial-Ab3d.9", false}, NameCase{".x.partial-Ab3dE9", true},
                      NameCase{".partial-Ab3dE9", false},             // no target name
                      NameCase{".varnix.ini.swp", false}, NameCase{".varnix.ini.Ab3dE9", false},
                      NameCase{"varnix.ini", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

std::vector<std::string> hiddenFiles(const TempProgramFolder& folder) {
  std::vector<std::string> names;
  for (const char* n : {".a.ini.partial-AAAAAA", ".a.ini.partial-link00", ".a.ini.partial-dir000"}) {
    struct stat st {};
    if (::lstat(folder.path(n).c_str(), &st) == 0) names.emplace_back(n);
  }
  return names;
}

TEST(InterruptedWrites, SweepRemovesOurRegularFilesAndNothingElse) {
  TempProgramFolder folder;
  folder.write(".a.ini.partial-AAAAAA", "half a fi");
  folder.write("target", "kept");
  ASSERT_EQ(::symlink(folder.path("target").c_str(), folder.path(".a.ini.partial-link00").c_str()), 0);
  ASSERT_EQ(::mkdir(folder.path(".a.ini.partial-dir000").c_str(), 0755), 0);
  folder.write(".a.ini.swp", "an editor's");
  folder.write("a.ini", "the settings");

  EXPECT_EQ(platform::removeInterruptedWrites(folder.path()), 1);
  EXPECT_EQ(hiddenFiles(folder), (std::vector<std::string>{".a.ini.partial-link00", ".a.ini.partial-dir000"}));
  EXPECT_EQ(folder.read("target"), "kept");
  EXPECT_EQ(folder.read(".a.ini.swp"), "an editor's");
  EXPECT_EQ(folder.read("a.ini"), "the settings");
  EXPECT_EQ(platform::removeInterruptedWrites(folder.path("no/such/folder")), 0);
}

TEST(AtomicWrite, FailuresSayWhetherTheTargetCouldBeReplacedAndLeaveNothingBehind) {
  TempProgramFolder folder;
  std::string error;
  WriteFailure why = WriteFailure::none;

  EXPECT_FALSE(platform::writeFileAtomically(folder.path("missing/x.ini"), "x", error, &why));
  EXPECT_EQ(why, WriteFailure::notWritten);
  EXPECT_FALSE(platform::copyFileAtomically(folder.path("nothing.ini"), folder.path("x.ini"), error, &why));
  EXPECT_EQ(why, WriteFailure::notWritten);

  // A folder where the file should be: the new copy is made but cannot take its place.
  for (const char* inside : {"", "/full"}) {
    ASSERT_EQ(::mkdir(folder.path("d.ini").c_str(), 0755), 0);
    if (*inside) folder.write(std::string("d.ini") + inside, "x");
    EXPECT_FALSE(platform::writeFileAtomically(folder.path("d.ini"), "x", error, &why));
    EXPECT_EQ(why, WriteFailure::notReplaced);
    if (*inside) ::unlink(folder.path(std::string("d.ini") + inside).c_str());
    ::rmdir(folder.path("d.ini").c_str());
  }

  folder.write("y.ini", "old");
  ::chmod(folder.path("y.ini").c_str(), 0640);
  ASSERT_TRUE(platform::writeFileAtomically(folder.path("y.ini"), "new", error, &why));
  EXPECT_EQ(why, WriteFailure::none);
  EXPECT_EQ(folder.read("y.ini"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(folder.path("y.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(platform::removeInterruptedWrites(folder.path()), 0);  // no temporary file survived
}

}  // namespace
