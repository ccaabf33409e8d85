/*
 * Checks the settings layer against real files in a test folder, from reading single values up to
 * refreshing profiles, writing defaults and checking names. Most tests write varnix.ini byte by
 * byte, open it with iniOpen, call readers or writers, then compare the bytes on disk or the log
 * entries. The ini functions take no handle: they share one open settings object, so iniOpen comes
 * before reads and writes, and iniClose or iniRelease ends it. Closing also copies the settings
 * into the file named by currentProfile, so tests of that copy set this global first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <thread>

#include "settings/currentProfile.h"
#include "settings/iniParse.h"
#include "shell/gameResoruces.h"
#include "testSupport.h"

namespace {

class SettingsTest : public SettingsFolderTest {
 protected:
  // The settings file with one stored value, opened.
  void storeRaw(const std::string& value) {
    // The value goes in unescaped, so blanks, tabs and quotes around it reach the parser exactly
    // as the test spells them.
    folder.write("varnix.ini", "[t]\r\nk=" + value + "\r\n");
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_TRUE(iniOpen());
  }
};

// One stored text and what each of four readers must make of it, so that a change to the shared
// decoding shows up in every type at once.
struct ReadCase {
  const char* stored;  // nullptr: key missing
  int asInt;
  // The integer cut to its low eight bits: 300 - 256 = 44, and -1 becomes 255.
  int asByte;
  // True for a number other than zero, so 2 and -1 count as true, while a word such as "yes" reads
  // as 0 and is false.
  bool asBool;
  const char* asString;
};

// The parameter interface is mixed in separately because SettingsTest already brings the gtest
// base class; TestWithParam would add a second one.
class Encodings : public SettingsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Encodings, ReadersDecodeTheStoredText) {
  const ReadCase& c = GetParam();
  if (c.stored) {
    storeRaw(c.stored);
  } else {
    // The section exists and only the key is absent, so the readers fall back because of the key.
    folder.write("varnix.ini", "[t]\r\nother=1\r\n");
    ASSERT_TRUE(iniOpen());
  }
  EXPECT_EQ(iniReadInteger("t", "k"), c.asInt);
  EXPECT_EQ(iniReadByte("t", "k"), c.asByte);
  EXPECT_EQ(iniReadBool("t", "k"), c.asBool);
  EXPECT_EQ(iniReadString("t", "k"), c.asString);
}

// Blanks go first, then one matching pair of quotes, and blanks inside the quotes stay: " \"
// office \" " gives " office ". A lone or mismatched quote is kept as text. 99999999999 does not
// fit a 32-bit integer and reads as 0 instead of being clamped, while the string reader still
// returns all its digits. Case names come from the position in the table, so a row added in the
// middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Table, Encodings,
                         ::testing::Values(ReadCase{"300", 300, 44, true, "300"},
                                           ReadCase{"2", 2, 2, true, "2"},
                                           ReadCase{"yes", 0, 0, false, "yes"},
                                           ReadCase{"abc", 0, 0, false, "abc"},
                                           ReadCase{"-1", -1, 255, true, "-1"},
                                           ReadCase{"  7 ", 7, 7, true, "7"},
                                           ReadCase{"99999999999", 0, 0, false, "99999999999"},
                                           ReadCase{"  office  ", 0, 0, false, "office"},
                                           ReadCase{"", 0, 0, false, ""},
                                           ReadCase{nullptr, 0, 0, false, ""},
                                           // Quotes as the engine reads them: one matching pair goes.
                                           ReadCase{"\t\"7\"\t", 7, 7, true, "7"},
                                           ReadCase{"'q'", 0, 0, false, "q"},
                                           ReadCase{"\"q", 0, 0, false, "\"q"},
                                           ReadCase{"\"q'", 0, 0, false, "\"q'"},
                                           ReadCase{" \" office \" ", 0, 0, false, " office "},
                                           ReadCase{"\"\"", 0, 0, false, ""}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SettingsTest, IntegerReaderFallsBackToTheCallersDefault) {
  storeRaw("x1");
  // For a number, text that does not parse counts like a missing key: both give the caller's
  // default.
  EXPECT_EQ(iniReadInteger("t", "k", 2315), 2315);
  EXPECT_EQ(iniReadInteger("t", "missing", 2315), 2315);
  EXPECT_EQ(iniReadStringDef("t", "missing", "w"), "w");
  // For a string, the default stands in only for a missing key; "x1" is valid text and comes back.
  EXPECT_EQ(iniReadStringDef("t", "k", "w"), "x1");
}

TEST_F(SettingsTest, QuotedValuesReadUnquotedAndTheRawTextKeepsThem) {
  storeRaw(" '0.5' ");
  EXPECT_EQ(iniReadFloat("t", "k"), 0.5);
  EXPECT_EQ(iniReadStringDef("t", "k", "w"), "0.5");
  EXPECT_EQ(iniReadRaw("t", "k"), " '0.5' ");  // what an edit shows and writes back
}

TEST_F(SettingsTest, ByteOrderMarkBeforeTheFirstSectionIsIgnoredAndKept) {
  const std::string bom = "\xEF\xBB\xBF";
  folder.write("varnix.ini", bom + "[player]\r\nname=ace\r\n");
  ASSERT_TRUE(iniOpen());
  EXPECT_EQ(iniReadString("player", "name"), "ace");
  // Writing takes a different path from reading: the mark must survive when the changed document
  // is put back on disk.
  ASSERT_TRUE(iniWriteInteger("player", "ship", 3));
  EXPECT_EQ(folder.read("varnix.ini"), bom + "[player]\r\nname=ace\r\nship=3\r\n");
}

TEST_F(SettingsTest, FloatThatIsNotANumberIsAnErrorNotZero) {
  storeRaw("0,5");
  // An empty result lets the caller tell bad text from a real zero; the comma is refused, not read
  // as a decimal point.
  EXPECT_FALSE(iniReadFloat("t", "k").has_value());
  EXPECT_EQ(iniReadFloat("t", "missing"), 0.0);  // a missing key reads as "0"
  ASSERT_TRUE(iniWriteString("t", "k", " 0.197 "));
  EXPECT_EQ(iniReadFloat("t", "k"), 0.197);
}

TEST_F(SettingsTest, WritersEncodeWhateverTheLocale) {
  // The user's locale may use a comma; the file always holds a point.
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = old ? old : "C";
  // Where no such locale is installed this runs in the C locale, which still pins the format.
  std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE");
  ASSERT_TRUE(iniOpen());
  ASSERT_TRUE(iniWriteFloat("debug", "time_smooth", 0.699219));
  ASSERT_TRUE(iniWriteFloat("debug", "time_factor", 1.0));
  // Pins the precision: a value without a finite decimal form is written with 15 significant
  // digits.
  ASSERT_TRUE(iniWriteFloat("debug", "third", 1.0 / 3.0));
  ASSERT_TRUE(iniWriteFloat("debug", "tiny", 0.00001));
  ASSERT_TRUE(iniWriteInteger("gfx", "video_mode", -3));
  ASSERT_TRUE(iniWriteBool("gfx", "video_wnd", true));
  ASSERT_TRUE(iniWriteBool("gfx", "fps_lock", false));
  // The locale belongs to the whole process, so it is put back before the results are compared.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(folder.read("varnix.ini"),
            "[debug]\r\ntime_smooth=0.699219\r\ntime_factor=1\r\nthird=0.333333333333333\r\ntiny=1E-5\r\n"
            "\r\n[gfx]\r\nvideo_mode=-3\r\nvideo_wnd=1\r\nfps_lock=0\r\n");
  // The writer switches to an exponent for small values, so the reader has to accept "1E-5" as
  // well.
  EXPECT_EQ(iniReadFloat("debug", "tiny"), 0.00001);
}

// Section and key match without regard to case, and the spelling already in the file stays:
// writing GFX/Nexus changes the line nexus=64. A replaced line keeps its own line ending, while an
// added one ends in CR LF even in a file of bare LF lines. The added key goes straight after the
// section's last key, before the blank line that separates the sections.
TEST_F(SettingsTest, EveryWriteReachesTheFileAndOtherLinesSurvive) {
  const std::string before = "; kept by hand\n[player]\nname=ace\n\n[gfx]\nnexus=64\n";
  folder.write("varnix.ini", before);
  ASSERT_TRUE(iniOpen());
  ASSERT_TRUE(iniWriteInteger("GFX", "Nexus", 100));
  // Seen by another reader at once, without a close.
  EXPECT_EQ(folder.read("varnix.ini"), "; kept by hand\n[player]\nname=ace\n\n[gfx]\nnexus=100\n");
  ASSERT_TRUE(iniWriteString("player", "skin", "2"));
  EXPECT_EQ(folder.read("varnix.ini"), "; kept by hand\n[player]\nname=ace\nskin=2\r\n\n[gfx]\nnexus=100\n");
}

// Writing what the file holds already replaces nothing; once the engine has changed the file, the
// same write replaces the engine's value again.
TEST_F(SettingsTest, AWriteThatChangesNoByteLeavesTheFileAsItIs) {
  folder.write("varnix.ini", "[single]\r\nresult=none\r\n");
  ASSERT_TRUE(iniOpen());
  // Equal bytes would not show whether the file was replaced by a new one; a changed inode number
  // does.
  const auto inode = [&] {
    struct stat info {};
    ::stat(folder.path("varnix.ini").c_str(), &info);
    return info.st_ino;
  };
  const ino_t before = inode();
  ASSERT_TRUE(iniWriteString("single", "result", "none"));
  EXPECT_EQ(inode(), before);

  folder.write("varnix.ini", "[single]\r\nresult=win\r\n");
  // The value was also "none" when the settings were opened, so comparing with that earlier state
  // would wrongly skip this write. The comparison has to use what the file holds now.
  ASSERT_TRUE(iniWriteString("single", "result", "none"));
  EXPECT_EQ(folder.read("varnix.ini"), "[single]\r\nresult=none\r\n");
  ASSERT_TRUE(iniWriteString("single", "result", "win"));
  EXPECT_EQ(folder.read("varnix.ini"), "[single]\r\nresult=win\r\n");
}

TEST_F(SettingsTest, ReadsSeeChangesMadeByOtherPrograms) {
  storeRaw("1");
  EXPECT_EQ(iniReadInteger("t", "k"), 1);
  // The engine writes the file while a dialog is open.
  folder.write("varnix.ini", "[t]\r\nk=22\r\n");
  // No second iniOpen comes between, so the reader itself must notice the new content.
  EXPECT_EQ(iniReadInteger("t", "k"), 22);
}

TEST_F(SettingsTest, FirstWriteCreatesTheFileWithOneSectionAndKey) {
  ASSERT_TRUE(iniOpen());
  // Opening succeeds without a file, and reads then give defaults until the first write creates
  // it.
  EXPECT_EQ(iniReadInteger("single", "map"), 0);
  ASSERT_TRUE(iniWriteInteger("single", "map", 3));
  // The first section of an empty file gets no blank line before it, unlike a section added after
  // another.
  EXPECT_EQ(folder.read("varnix.ini"), "[single]\r\nmap=3\r\n");
}

TEST_F(SettingsTest, UnusableFilesGiveDefaultsAndAreNeverOverwritten) {
  // Larger than any settings file of ours: treated as unreadable, and left as it is.
  const std::string huge = "[t]\r\nk=5\r\n" + std::string(platform::maxReadableFile, 'x');
  // The ten bytes of valid settings in front put the file just over the limit. They would give k=5
  // if the start were parsed anyway, so the 0 read below proves that nothing was used.
  folder.write("varnix.ini", huge);
  EXPECT_FALSE(iniOpen());
  EXPECT_EQ(iniReadInteger("t", "k"), 0);
  EXPECT_FALSE(iniWriteInteger("t", "k", 1));
  EXPECT_EQ(folder.read("varnix.ini").size(), huge.size());
  EXPECT_NE(folder.log().find(folder.path("varnix.ini") + "\r\nCould not create ini file.[103]\r\n"), std::string::npos);
}

TEST_F(SettingsTest, OpenFailsWithCode103ForAFolderOrNoPath) {
  ::mkdir(folder.path("varnix.ini").c_str(), 0755);
  EXPECT_FALSE(iniOpen());
  // The log entry puts the path on a line of its own, so an empty path leaves an empty line before
  // the message.
  iniSetFile("");
  EXPECT_FALSE(iniOpen());
  const std::string l = folder.log();
  EXPECT_NE(l.find(folder.path("varnix.ini") + "\r\nCould not create ini file.[103]"), std::string::npos);
  EXPECT_NE(l.find("\r\n\r\nCould not create ini file.[103]"), std::string::npos);  // the empty path
}

TEST_F(SettingsTest, TruncatedOrBinaryFileStillGivesDefaults) {
  // The explicit length keeps the NUL inside the section name; as a plain C string the text would
  // end there. The last line is a section header cut off before its bracket.
  folder.write("varnix.ini", std::string("[pla\0yer]\r\nname=a\xFF\x01", 17) + "\r\n[t");
  ASSERT_TRUE(iniOpen());
  // The header with the NUL in it does not count as [player], so the name below it is not found.
  EXPECT_EQ(iniReadString("player", "name"), "");
  EXPECT_EQ(iniReadInteger("t", "k"), 0);
  // Damaged content does not block writing: the new key must be readable afterwards despite the
  // broken header at the end.
  ASSERT_TRUE(iniWriteInteger("t", "k", 9));
  EXPECT_EQ(iniReadInteger("t", "k"), 9);
}

// --- the profile refresh ----------------------------------------------------------------------------

TEST_F(SettingsTest, CloseLeavesTheProfileAByteForByteCopy) {
  ::mkdir(folder.path("profiles").c_str(), 0755);
  // The leading blank line would be lost if the copy were rebuilt from parsed sections and keys.
  folder.write("varnix.ini", "\r\n[player]\r\nname=ace\r\n");
  folder.write("profiles/ace.ini", "stale");
  currentProfile = "ace";
  ASSERT_TRUE(iniOpen());
  EXPECT_EQ(iniReadString("player", "name"), "ace");  // only read
  ASSERT_TRUE(iniClose());
  EXPECT_EQ(folder.read("profiles/ace.ini"), folder.read("varnix.ini"));

  // A profile file deleted by hand comes back at the next close.
  std::remove(folder.path("profiles/ace.ini").c_str());
  ASSERT_TRUE(iniOpen());
  ASSERT_TRUE(iniWriteInteger("player", "ship", 4));
  ASSERT_TRUE(iniClose());
  EXPECT_EQ(folder.read("profiles/ace.ini"), folder.read("varnix.ini"));
  // A missing profile file is no error at close, so neither round may log anything.
  EXPECT_EQ(folder.log(), "");
}

TEST_F(SettingsTest, BlankProfileLeavesTheProfilesFolderAlone) {
  // The second value would name a real file, "   .ini", if only the empty string counted as blank.
  for (const char* blank : {"", "   "}) {
    currentProfile = blank;
    folder.write("varnix.ini", "[player]\r\nname=x\r\n");
    ASSERT_TRUE(iniOpen());
    ASSERT_TRUE(iniClose());
    EXPECT_FALSE(platform::isDirectory(folder.path("profiles")));
    EXPECT_FALSE(folder.exists("profiles/   .ini"));
  }
}

TEST_F(SettingsTest, CloseWithoutSettingsFileCopiesNothing) {
  ::mkdir(folder.path("profiles").c_str(), 0755);
  folder.write("profiles/ace.ini", "kept");
  currentProfile = "ace";
  // With no varnix.ini there is nothing to copy. Close must still succeed, and must not delete the
  // old profile first.
  ASSERT_TRUE(iniOpen());
  ASSERT_TRUE(iniClose());
  EXPECT_EQ(folder.read("profiles/ace.ini"), "kept");
}

TEST_F(SettingsTest, RefreshFailuresAreLoggedWithTheirCodes) {
  folder.write("varnix.ini", "[player]\r\nname=ace\r\n");
  currentProfile = "ace";

  // No profiles folder: the copy has nowhere to go.
  ASSERT_TRUE(iniOpen());
  EXPECT_FALSE(iniClose());
  EXPECT_NE(folder.log().find("Could not write profile! [131]\r\n"), std::string::npos);

  // A folder where the profile file should be cannot be deleted.
  ::mkdir(folder.path("profiles").c_str(), 0755);
  ::mkdir(folder.path("profiles/ace.ini").c_str(), 0755);
  // A folder with something in it cannot be removed even by a call that deletes empty folders.
  folder.write("profiles/ace.ini/inside", "x");
  ASSERT_TRUE(iniOpen());
  EXPECT_FALSE(iniClose());
  EXPECT_NE(folder.log().find("Could not delete old profile! [132]\r\n"), std::string::npos);
  // A failed refresh touches only the profile side; the settings themselves stay as they were.
  EXPECT_EQ(folder.read("varnix.ini"), "[player]\r\nname=ace\r\n");
}

TEST_F(SettingsTest, CloseWithoutOpenIsCode104AndReopenReplaces) {
  EXPECT_FALSE(iniClose());
  EXPECT_NE(folder.log().find("Could not free the ini file. [104]\r\n"), std::string::npos);
  ASSERT_TRUE(iniOpen());
  ASSERT_TRUE(iniOpen());  // replaces the first object
  // Opens are not counted: one close ends the settings after two opens.
  EXPECT_TRUE(iniClose());
  EXPECT_FALSE(iniIsOpen());
  EXPECT_FALSE(iniWriteInteger("t", "k", 1));  // closed: nothing is written
  EXPECT_FALSE(folder.exists("varnix.ini"));
}

TEST_F(SettingsTest, SessionEndsOnlyWhatItOpened) {
  // A settings file that cannot be opened: the use reads defaults, and nothing is "freed" at its end.
  ::mkdir(folder.path("varnix.ini").c_str(), 0755);
  {
    const IniSession ini;
    // Code 104 is what iniClose logs when nothing is open, so a session whose open failed must
    // skip the close in its destructor.
    EXPECT_FALSE(ini.opened());
    EXPECT_EQ(iniReadInteger("t", "k", 5), 5);
  }
  EXPECT_NE(folder.log().find("Could not create ini file.[103]"), std::string::npos);
  EXPECT_EQ(folder.log().find("[104]"), std::string::npos);
  ::rmdir(folder.path("varnix.ini").c_str());

  // Opened: closed (with the refresh) or only released, once, however the scope is left.
  ::mkdir(folder.path("profiles").c_str(), 0755);
  folder.write("varnix.ini", "[player]\r\nname=ace\r\n");
  folder.write("profiles/ace.ini", "old");
  currentProfile = "ace";
  {
    // Release ends the use without the profile copy, so the profile still holds "old" afterwards.
    const IniSession ini(IniSession::End::release);
    EXPECT_TRUE(ini.opened());
  }
  EXPECT_FALSE(iniIsOpen());
  EXPECT_EQ(folder.read("profiles/ace.ini"), "old");
  {
    IniSession ini;
    // Ending early returns the result of the close and marks the session as done. The second call
    // and the destructor then do nothing, which the missing 104 entry confirms.
    EXPECT_TRUE(ini.end());
    EXPECT_TRUE(ini.end());  // nothing left to end
  }
  EXPECT_EQ(folder.read("profiles/ace.ini"), folder.read("varnix.ini"));
  EXPECT_EQ(folder.log().find("[104]"), std::string::npos);
}

// --- defaults ------------------------------------------------------------------------------------------

TEST_F(SettingsTest, DefaultSettingsMatchTheHandWrittenFile) {
  ASSERT_TRUE(writeDefaultSettings(folder.path("new.ini")));
  EXPECT_EQ(folder.read("new.ini"), readFixture("settings/fixtures/defaults.ini"));
}

TEST(DefaultSettings, HaveTheirEmptyLinesAndEndMarker) {
  for (size_t i = 0; i < defaultSettings.size(); ++i) {
    // Counted from 1, like the lines of the written file, so that a failure names the line an
    // editor shows.
    const size_t line = i + 1;
    const bool empty = line == 3 || line == 13 || line == 45 || line == 76 || line == 82 || line == 86 ||
                       line == 97 || line == 103 || line == 120;
    EXPECT_EQ(defaultSettings[i].empty(), empty) << "line " << line;
    EXPECT_LE(defaultSettings[i].size(), 254u);
  }
  EXPECT_EQ(defaultSettings.back(), "END");
}

TEST_F(SettingsTest, DefaultSettingsReplaceAnExistingFileAndReportFailure) {
  folder.write("old.ini", "something else entirely");
  // The whole file is replaced, not merged: no line of the old text may remain.
  ASSERT_TRUE(writeDefaultSettings(folder.path("old.ini")));
  EXPECT_EQ(folder.read("old.ini"), readFixture("settings/fixtures/defaults.ini"));

  // Missing parent folders are not created; the write fails and logs its code.
  EXPECT_FALSE(writeDefaultSettings(folder.path("no/such/folder/x.ini")));
  EXPECT_NE(folder.log().find("Could not create default ini! [118]\r\n"), std::string::npos);
}

// --- the name check -------------------------------------------------------------------------------

struct NameCase {
  const char* name;
  bool passes;
};

class NameCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameCheck, RefusesEveryForbiddenCharacter) {
  // The heading comes from the global message table, so the test sets it to a known text before
  // the check builds its message.
  res_messages[18] = "Names must not contain:";
  // A passing name must leave the caller's string alone, which an empty start value could not
  // show.
  std::string message = "untouched";
  EXPECT_EQ(str_checkChars(GetParam().name, message), GetParam().passes) << GetParam().name;
  if (GetParam().passes) {
    EXPECT_EQ(message, "untouched");
  } else {
    // The text lists the whole forbidden set whichever character was found, so the refused rows
    // share one expected message.
    EXPECT_EQ(message, "Names must not contain:\r\n \\ / : ; * ? \" < > |   \xF6 \xE4 \xFC # + ~ \x8D");
  }
}

// Names are compared byte by byte in a single-byte encoding: \xF6, \xE4 and \xFC are refused,
// while \xC4, \xD6, \xDC and \xDF pass. A space is refused too, and ".." passes because a dot is
// not in the set.
INSTANTIATE_TEST_SUITE_P(
    Table, NameCheck,
    ::testing::Values(NameCase{"pilot_01-x", true}, NameCase{"ACE\xC4\xD6\xDC\xDF", true},
                      NameCase{"a\\b", false}, NameCase{"a/b", false}, NameCase{"a:b", false},
                      NameCase{"a;b", false}, NameCase{"a*b", false}, NameCase{"a?b", false},
                      NameCase{"a\"b", false}, NameCase{"a<b", false}, NameCase{"a>b", false},
                      NameCase{"a|b", false}, NameCase{"two words", false}, NameCase{"k\xF6nig", false},
                      NameCase{"b\xE4r", false}, NameCase{"t\xFCr", false}, NameCase{"#1", false},
                      NameCase{"a+b", false}, NameCase{"~x", false}, NameCase{"x\x8D", false},
                      NameCase{"space and \xF6", false}, NameCase{"..", true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
