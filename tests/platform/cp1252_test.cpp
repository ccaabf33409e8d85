#include <gtest/gtest.h>

#include "platform/cp1252.h"

using platform::fromCp1252;
using platform::toCp1252;

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(toCp1252(fromCp1252(all)), all);
}

TEST(Cp1252, MapsTheWindowsLettersAndRefusesTheRest) {
  EXPECT_EQ(fromCp1252("\x80 \x8A \xE4"), QString::fromUtf8("€ Š ä"));
  EXPECT_EQ(toCp1252(QString::fromUtf8("€ Ÿ ö ß")), "\x80 \x9F \xF6 \xDF");
  // No Windows-1252 byte: '?' (which the name check refuses), one per character, even outside the BMP.
  EXPECT_EQ(toCp1252(QString::fromUtf8("a\u0416b\U0001F600c")), "a?b?c");
}
