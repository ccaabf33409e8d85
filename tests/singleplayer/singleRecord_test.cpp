#include <gtest/gtest.h>

#include "settings/currentProfile.h"
#include "settings/iniParse.h"
#include "singleplayer/singleRecord.h"
#include "singleplayer/uEncrypt.h"
#include "testSupport.h"

namespace {

using namespace std::string_literals;

// With all three numbers 0 the state stays 0 and the cipher passes bytes through, which shows the
// packing layer alone.
constexpr ScramblerKey noCipher{0, 0, 0};
// What a build with other numbers would have stored.
constexpr ScramblerKey otherBuild{0x1234, 0x4E35, 0x0001};

bool onlyAlphabet(const std::string& text) {
  return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") ==
         std::string::npos;
}

// --- the scrambler ------------------------------------------------------------------------------------

TEST(EncryptTest, RecordsComeBackExactlyAsTwentyFourCharacters) {
  for (const char* record : {"000-000-000-status", "031-015-004-status", "031-031-031-status",
                             "127-255-008-status", "999-999-999-status"}) {
    SCOPED_TRACE(record);
    const std::string stored = encryptString(record);
    EXPECT_EQ(stored.size(), 24u);
    EXPECT_TRUE(onlyAlphabet(stored)) << stored;
    EXPECT_EQ(stored.find("status"), std::string::npos) << "the cipher layer did nothing";
    EXPECT_EQ(decryptString(stored), record);
  }
}

TEST(EncryptTest, EveryLengthAndByteValueSurvives) {
  // High bytes and NUL catch sign extension and C-string handling; the lengths cover every size of the
  // last group.
  struct Case {
    std::string bytes;
    size_t chars;
  };
  const Case cases[] = {{"", 0},
                        {"\xFF"s, 2},
                        {"\x80\x00"s, 3},
                        {"\x00\xFF\x7F"s, 4},
                        {"\xFF\xFF\xFF\xFF"s, 6},
                        {std::string(emptySingleStatus), 24},
                        {std::string(256, '\xFF'), 342}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chars);
    for (const ScramblerKey& k : {builtInScramblerKey, noCipher, otherBuild}) {
      const std::string stored = encryptStringWith(c.bytes, k);
      EXPECT_EQ(stored.size(), c.chars);
      EXPECT_EQ(decryptStringWith(stored, k), c.bytes);
    }
  }
}

TEST(EncryptTest, PackingIsLittleEndianWithoutFiller) {
  // Standard Base64 would write "AQID" and "AQ==": the stored records of every player depend on this
  // packing, not on the standard one.
  struct Case {
    std::string bytes;
    const char* text;
  };
  const Case cases[] = {{"\x01"s, "BA"}, {"\x01\x02"s, "BIA"}, {"\x01\x02\x03"s, "BIwA"},
                        {"\xFF\xFF\xFF"s, "////"}, {"\x01\x02\x03\x04"s, "BIwAEA"}};
  for (const Case& c : cases) {
    EXPECT_EQ(encryptStringWith(c.bytes, noCipher), c.text);
    EXPECT_EQ(decryptStringWith(c.text, noCipher), c.bytes) << c.text;
  }
}

TEST(EncryptTest, BuiltInKeyIsPinned) {
  // Every player's stored medals were scrambled with the built-in key, multiplier and addend. If this
  // vector changes, every existing record decodes as invalid and is reset to no medals: change the
  // numbers only if that is really wanted.
  EXPECT_EQ(encryptString(emptySingleStatus), "HusmmWztsFgnVaszSyNXMzuT");
  EXPECT_EQ(encryptString("031-015-004-status"), "HiMbg64ntSMPOjsQaOhyT/dG");
}

TEST(EncryptTest, DamagedStoredTextDecodesWithoutCrashing) {
  const std::string stored = encryptString("031-015-004-status");
  // A single last character carries no byte and is dropped.
  EXPECT_EQ(decryptString(stored + "Q"), "031-015-004-status");
  // Characters outside the alphabet count as 0.
  EXPECT_EQ(decryptStringWith("B!", noCipher), "\x01"s);
  EXPECT_EQ(decryptStringWith("*\xE9=", noCipher), "\x00\x00"s);
  const std::pair<std::string, size_t> garbage[] = {
      {"="s, 0}, {"\xFF\x00\x80"s, 2}, {"-status-status"s, 10}, {std::string(1001, '%'), 750}};
  for (const auto& [text, bytes] : garbage) EXPECT_EQ(decryptString(text).size(), bytes) << text.size();
}

// --- decoding the stored record -------------------------------------------------------------------------

using SingleRecordTest = SettingsFolderTest;

TEST_F(SingleRecordTest, UnreadableRecordIsResetAndStored) {
  const std::string foreign = encryptStringWith("031-031-031-status", otherBuild);
  ASSERT_EQ(decryptString(foreign).find("-status"), std::string::npos);
  for (const std::string& stored : {""s, "   "s, foreign, "not a record"s, "Q"s}) {
    SCOPED_TRACE(stored);
    folder.write("varnix.ini", "[single]\r\nstatus=" + stored + "\r\nlevel=2\r\n");
    ASSERT_TRUE(iniOpen());
    EXPECT_EQ(decodeSingleStatus(stored), emptySingleStatus);
    EXPECT_EQ(folder.read("varnix.ini"),
              "[single]\r\nstatus=" + encryptString(emptySingleStatus) + "\r\nlevel=2\r\n");
    iniClose();
  }
}

TEST_F(SingleRecordTest, ValidRecordIsReturnedAndNothingWritten) {
  const std::string stored = encryptString("031-015-004-status");
  const std::string file = "[single]\r\nstatus=" + stored + "\r\n";
  folder.write("varnix.ini", file);
  ASSERT_TRUE(iniOpen());
  EXPECT_EQ(decodeSingleStatus(stored), "031-015-004-status");
  EXPECT_EQ(folder.read("varnix.ini"), file);
}

// --- the plain record -------------------------------------------------------------------------------------

TEST(SingleRecordParse, GroupsAreReadOrRefused) {
  using Sets = std::optional<std::array<int, 3>>;
  struct Case {
    const char* plain;
    Sets sets;
  };
  const Case cases[] = {
      {"031-015-004-status", std::array{31, 15, 4}},
      {"000-000-000-status", std::array{0, 0, 0}},
      {"999-128-063-status", std::array{999, 128, 63}},
      {"031-015-004", std::array{31, 15, 4}},  // the groups are all it reads
      {"0a1-000-000-status", std::nullopt},
      {"000-000-0a1-status", std::nullopt},
      // A sign or blank would let a negative or shifted set be written back into the wrong places.
      {"-01-000-000-status", std::nullopt},
      {" 31-000-000-status", std::nullopt},
      {"031-015-00", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSingleStatus(c.plain), c.sets) << '"' << c.plain << '"';
}

TEST(SingleRecordParse, LevelIsCompleteWithAllFiveMaps) {
  const std::pair<int, bool> cases[] = {{31, true}, {63, true}, {30, false}, {15, false}, {0, false}};
  for (const auto& [set, complete] : cases) EXPECT_EQ(levelComplete(set), complete) << set;
}

TEST(SingleRecordParse, RecordTextIsBuiltFromZeroFilledGroups) {
  const std::pair<int, const char*> cases[] = {{0, "000"}, {4, "004"}, {31, "031"}, {1000, "1000"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(str_zeroFill3(n), text) << n;
  EXPECT_EQ(singleStatusText({31, 15, 4}), "031-015-004-status");
  EXPECT_EQ(singleStatusText({0, 0, 0}), emptySingleStatus);
  EXPECT_EQ(parseSingleStatus(singleStatusText({16, 0, 31})), (std::array{16, 0, 31}));
}

}  // namespace
