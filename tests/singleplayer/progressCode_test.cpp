/*
 * Checks how progressCode turns the encrypted record in varnix.ini into three digits, one per
 * group, while setting the stored result to "none", closing the settings file and leaving the
 * current profile's file untouched. The last test covers iniRelease, which saves and closes
 * without refreshing that profile.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/currentProfile.h"
#include "settings/iniParse.h"
#include "singleplayer/progressCode.h"
#include "singleplayer/singleRecord.h"
#include "singleplayer/uEncrypt.h"
#include "testSupport.h"

namespace {

// The background code is computed during a profile change, when varnix.ini already holds the new
// profile's settings but currentProfile still names the old one: the old profile's file must survive.
class ProgressCodeTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    ::mkdir(folder.path("profiles").c_str(), 0755);
    // The text is unlike anything the tests put in varnix.ini, so a profile refresh would show up
    // as a changed file.
    folder.write("profiles/ace.ini", oldProfile);
    currentProfile = "ace";
  }
  std::string stored(const char* key) const { return SettingsFolderTest::stored("single", key).value_or(""); }

  static constexpr const char* oldProfile = "[single]\r\nstatus=the old profile's\r\n";
};

TEST_F(ProgressCodeTest, EachCompleteDifficultyLightsItsPlace) {
  struct Case {
    const char* record;  // nullptr: no [single] status yet
    const char* code;
  };
  // A group counts when its five lowest bits are all set, which is 31. So 63 (32+31) and 95
  // (64+31) give 1, while 15 lacks the fifth bit and 30 the first, and both give 0.
  const Case cases[] = {
      {"031-000-031-status", "101"},
      {"015-031-000-status", "010"},  // four maps of five are not enough
      {"063-095-030-status", "110"},  // higher bits do not matter, a missing map does
      {"000-000-000-status", "000"},
      {nullptr, "000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record ? c.record : "no record");
    std::string file = "[single]\r\nresult=win\r\n";
    if (c.record) file += "status=" + encryptString(c.record) + "\r\n";
    folder.write("varnix.ini", file);

    EXPECT_EQ(progressCode(), std::optional<std::string>(c.code));
    EXPECT_FALSE(iniIsOpen());
    EXPECT_EQ(stored("result"), "none");
    // An existing record must survive unchanged; where there was none, the call must have stored
    // an encrypted empty one.
    EXPECT_EQ(decryptString(stored("status")), c.record ? c.record : emptySingleStatus);
    EXPECT_EQ(folder.read("profiles/ace.ini"), oldProfile);
  }
  EXPECT_EQ(folder.log(), "");
}

TEST_F(ProgressCodeTest, GroupThatIsNoNumberEndsWithoutACode) {
  folder.write("varnix.ini",
               "[single]\r\nstatus=" + encryptString("031-0a1-031-status") + "\r\nresult=win\r\n");
  EXPECT_EQ(progressCode(), std::nullopt);
  EXPECT_FALSE(iniIsOpen());
  // The result is reset even when the record yields no code.
  EXPECT_EQ(stored("result"), "none");
  EXPECT_EQ(folder.read("profiles/ace.ini"), oldProfile);
}

TEST_F(ProgressCodeTest, WithoutSettingsFileNothingIsWritten) {
  // A missing file gives the same code as an empty record, but must not be created.
  EXPECT_EQ(progressCode(), std::optional<std::string>("000"));
  EXPECT_FALSE(folder.exists("varnix.ini"));
  EXPECT_FALSE(iniIsOpen());
  EXPECT_EQ(folder.read("profiles/ace.ini"), oldProfile);
  EXPECT_EQ(folder.log(), "");
}

TEST_F(ProgressCodeTest, ReleaseKeepsWritesButRefreshesNoProfile) {
  folder.write("varnix.ini", "[t]\r\nk=1\r\n");
  ASSERT_TRUE(iniOpen());
  ASSERT_TRUE(iniWriteInteger("t", "k", 2));
  EXPECT_TRUE(iniRelease());
  EXPECT_FALSE(iniIsOpen());
  EXPECT_EQ(folder.read("varnix.ini"), "[t]\r\nk=2\r\n");
  EXPECT_EQ(folder.read("profiles/ace.ini"), oldProfile);
  EXPECT_EQ(folder.log(), "");

  // Nothing is open any more, so a second release fails and logs 104; the log was still empty just
  // before.
  EXPECT_FALSE(iniRelease());
  EXPECT_NE(folder.log().find("Could not free the ini file. [104]\r\n"), std::string::npos);
}

}  // namespace
