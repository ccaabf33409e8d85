#include <gtest/gtest.h>

#include <random>

#include "settings/iniDocument.h"

using settings::IniDocument;

namespace {

std::string afterSet(const std::string& before, const char* section, const char* key, const char* value) {
  IniDocument d = IniDocument::parse(before);
  d.set(section, key, value);
  return d.serialize();
}

}  // namespace

TEST(IniDocument, NamesMatchWithoutRegardToCase) {
  const IniDocument d = IniDocument::parse("[Player]\r\nName=ace\r\n[GFX]\r\nvideo_MODE = 3\r\n[S\xC4]\r\nk=1\r\n");
  EXPECT_EQ(d.value("player", "NAME"), "ace");
  EXPECT_EQ(d.value("gfx", "video_mode"), " 3");  // the raw text: trimming is the readers' business
  EXPECT_EQ(d.value("s\xE4", "K"), "1");           // Windows-1252 letters fold too
  EXPECT_FALSE(d.value("player", "video_mode"));   // keys belong to their own section only
  EXPECT_FALSE(d.value("nosuch", "name"));
}

TEST(IniDocument, ValueKeepsEverythingAfterTheFirstEquals) {
  const IniDocument d = IniDocument::parse("[a]\nurl=x=y ; not a comment\n;k=hidden\n  spaced  =  v  \n");
  EXPECT_EQ(d.value("a", "url"), "x=y ; not a comment");
  EXPECT_FALSE(d.value("a", ";k"));
  EXPECT_EQ(d.value("a", "spaced"), "  v  ");
}

TEST(IniDocument, FirstSectionAndFirstKeyWin) {
  const IniDocument d = IniDocument::parse("[a]\nk=1\nK=2\n; c=3\n[b]\n[A]\nk=3\nj=4\n");
  EXPECT_EQ(d.value("a", "k"), "1");
  EXPECT_FALSE(d.value("a", "j"));
  // The names listed are the ones a reader reaches, as first spelled.
  EXPECT_EQ(d.sectionNames(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.keyNames("A"), std::vector<std::string>{"k"});
  EXPECT_TRUE(d.keyNames("b").empty());
  EXPECT_TRUE(d.keyNames("c").empty());
}

struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

class IniDocumentWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniDocumentWrite, ChangesOnlyWhatItMust) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(afterSet(c.before, c.section, c.key, c.value), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniDocumentWrite,
    ::testing::Values(
        WriteCase{"FirstWriteCreatesSectionAndKey", "", "player", "name", "ace", "[player]\r\nname=ace\r\n"},
        WriteCase{"ExistingKeyKeepsItsSpellingAndPlace", "[P]\r\n; mine\r\nNAME = old\r\nx=1\r\n", "p", "name",
                  "new", "[P]\r\n; mine\r\nNAME =new\r\nx=1\r\n"},
        WriteCase{"NewKeyAfterLastKeyBeforeBlankLines", "[a]\r\nk=1\r\n\r\n\r\n[b]\r\nj=2\r\n", "a", "n", "5",
                  "[a]\r\nk=1\r\nn=5\r\n\r\n\r\n[b]\r\nj=2\r\n"},
        WriteCase{"NewKeyInEmptySectionFollowsHeader", "[a]\r\n\r\n[b]\r\n", "a", "n", "5",
                  "[a]\r\nn=5\r\n\r\n[b]\r\n"},
        WriteCase{"NewSectionAtTheEndSetApartByABlankLine", "[a]\r\nk=1\r\n", "b", "n", "5",
                  "[a]\r\nk=1\r\n\r\n[b]\r\nn=5\r\n"},
        WriteCase{"LastLineWithoutLineEndGetsOne", "[a]\r\nk=1", "a", "n", "5", "[a]\r\nk=1\r\nn=5\r\n"},
        WriteCase{"ForeignLineEndsSurvive", "; top\n[a]\nk=1\n\nother junk\n", "a", "k", "2",
                  "; top\n[a]\nk=2\n\nother junk\n"},
        WriteCase{"LineBreakInValueCannotStartAKey", "[a]\r\nk=1\r\n", "a", "k", "x\r\n[evil]\nk=2",
                  "[a]\r\nk=x  [evil] k=2\r\n"},
        WriteCase{"LineBreakInNewKeyStaysOneLine", "", "a", "k\nj", "v", "[a]\r\nk j=v\r\n"},
        // The profile API trims these off a value's ends as blanks, and the engine reads nothing after a
        // NUL: written as blanks, every reader reads "a b".
        WriteCase{"BytesTheProfileApiReadsOtherwiseBecomeBlanks", "", "a", "k", "\x0B" "a\x1A" "b\x0C", "[a]\r\nk= a b \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniDocument, InjectedLineBreakAddsNoKeyOrSection) {
  IniDocument d = IniDocument::parse("[a]\r\nk=1\r\n");
  d.set("a", "k", "v\r\n[b]\r\nj=2");
  const IniDocument again = IniDocument::parse(d.serialize());
  EXPECT_FALSE(again.hasSection("b"));
  EXPECT_FALSE(again.value("a", "j"));
  EXPECT_FALSE(again.value("b", "j"));
}

TEST(IniDocument, UntouchedDocumentRoundTripsByteForByte) {
  const std::string text = "\xEF\xBB\xBF; odd\r\n[a]\nk=1\r\r\n\r\n  [ b ] trailing\r\nx\r\n=novalue\r\nlast";
  EXPECT_EQ(IniDocument::parse(text).serialize(), text);
}

// Whatever bytes a damaged file holds, parsing and writing terminate and keep the file a file.
TEST(IniDocument, ArbitraryBytesNeverBreakParsing) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(static_cast<size_t>(rng() % 600), '\0');
    for (char& c : bytes) c = static_cast<char>(rng() % 8 == 0 ? "[]=\r\n; "[rng() % 7] : rng() % 256);
    IniDocument d = IniDocument::parse(bytes);
    EXPECT_EQ(d.serialize(), bytes);
    d.set("player", "name", "ace");
    EXPECT_EQ(IniDocument::parse(d.serialize()).value("player", "name").value_or(""), "ace")
        << "round " << round;
  }
}

// The engine reads the file through the platform's profile reader, which drops one pair of matching
// quotes after trimming; a value must mean the same to it and to us.
struct QuoteCase {
  const char* name;
  const char* stored;
  const char* reads;
};

class ValueText : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ValueText, ReadsAsTheProfileReaderDoes) {
  const QuoteCase& c = GetParam();
  const IniDocument d = IniDocument::parse(std::string("[a]\r\nk=") + c.stored + "\r\n");
  EXPECT_EQ(d.text("a", "k"), c.reads);
  EXPECT_EQ(d.value("a", "k"), c.stored);  // the raw text stays as it is
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueText,
    ::testing::Values(QuoteCase{"MatchingDoubleAfterBlanksAndTabs", "\t\"q\"\t", "q"},
                      QuoteCase{"MatchingSingle", "'q'", "q"},
                      QuoteCase{"LoneQuoteStays", "\"q", "\"q"},
                      QuoteCase{"LoneClosingQuoteStays", "q'", "q'"},
                      QuoteCase{"MismatchedQuotesStay", "\"q'", "\"q'"},
                      QuoteCase{"BlanksInsideQuotesAreKept", "  \" spaced out \"  ", " spaced out "},
                      QuoteCase{"EmptyQuotesGiveEmpty", "\"\"", ""},
                      QuoteCase{"OneQuoteAloneStays", " ' ", "'"},
                      QuoteCase{"OnlyOnePairIsDropped", "\"'q'\"", "'q'"},
                      QuoteCase{"InnerQuotesStay", "a \"b\" c", "a \"b\" c"},
                      QuoteCase{"PlainTextIsTrimmed", "  office  ", "office"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniDocument, ByteOrderMarkHidesNoSectionAndStaysInPlace) {
  const std::string bom = "\xEF\xBB\xBF";
  IniDocument d = IniDocument::parse(bom + "[player]\r\nname=ace\r\n");
  EXPECT_TRUE(d.hasSection("player"));
  EXPECT_EQ(d.text("player", "name"), "ace");
  d.set("player", "ship", "3");
  d.set("player", "name", "bee");
  EXPECT_EQ(d.serialize(), bom + "[player]\r\nname=bee\r\nship=3\r\n");

  // Only a mark at the very start is one; elsewhere the bytes belong to the line.
  const IniDocument later = IniDocument::parse("\r\n" + bom + "[player]\r\nname=ace\r\n");
  EXPECT_FALSE(later.hasSection("player"));
}

// The index of a document answers every lookup exactly as the document does: first section of a
// name, first key of a name in it, case folded, nothing for what is missing.
TEST(IniIndex, AnswersAsTheDocumentDoes) {
  const IniDocument d = IniDocument::parse(
      "k=before any section\r\n[a]\r\nk=1\r\nK=2\r\n  spaced  =  v  \r\n[A]\r\nk=3\r\nj=4\r\n[b]\r\n;j=hidden\r\n"
      "url=x=y\r\n[S\xC4]\r\nk=\"q\"\r\n[]\r\nempty=1\r\n");
  const settings::IniIndex index(d);
  const std::pair<const char*, const char*> lookups[] = {
      {"a", "k"}, {"A", "K"}, {"a", "j"}, {"a", "spaced"}, {"b", "url"}, {"b", ";j"}, {"b", "j"},
      {"s\xE4", "K"}, {"", "empty"}, {"", "k"}, {"nosuch", "k"}, {"a", "nosuch"}, {"b", "k"},
  };
  for (const auto& [section, key] : lookups) {
    EXPECT_EQ(index.value(section, key), d.value(section, key)) << section << " " << key;
    EXPECT_EQ(index.text(section, key), d.text(section, key)) << section << " " << key;
  }
  EXPECT_EQ(index.value("a", "k"), "1");
  EXPECT_FALSE(index.value("a", "j"));  // only in the second [A]
  EXPECT_EQ(index.text("s\xE4", "k"), "q");
}

// The same on damaged files: random lines over a few names in varying case.
TEST(IniIndex, AgreesWithTheDocumentOnRandomFiles) {
  std::mt19937 rng(11);
  const char* const names[] = {"a", "A", "b", "\xC4", "\xE4", " a ", "k", "K"};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int line = int(rng() % 30); line > 0; --line) {
      const char* name = names[rng() % std::size(names)];
      switch (rng() % 4) {
        case 0: bytes += std::string("[") + name + "]"; break;
        case 1: bytes += std::string(name) + "=" + std::to_string(rng() % 100); break;
        case 2: bytes += std::string(";") + name + "=x"; break;
        default: bytes += std::string(name); break;
      }
      bytes += rng() % 2 ? "\r\n" : "\n";
    }
    const IniDocument d = IniDocument::parse(bytes);
    const settings::IniIndex index(d);
    for (const char* section : names) {
      for (const char* key : names) {
        ASSERT_EQ(index.value(section, key), d.value(section, key)) << "round " << round << ": " << bytes;
      }
    }
  }
}
