// The player's profile is read in one place; these cases follow a stored colour from the file to the
// host's slot on both roads it takes: as the host's own slot, and as the colour a joiner sends and the
// host's entry handler parses. A component read one way on one road and another way on the other made
// every join from a hand-edited profile fail while the host showed the colour wrapped.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "multiplayer/lobbyHandlers.h"
#include "multiplayer/sessionJoin.h"
#include "settings/iniParse.h"
#include "settings/playerProfile.h"
#include "testSupport.h"

namespace {

struct ColourCase {
  const char* name;
  const char* stored;  // nullptr: the key is missing
  int read;            // the byte the profile holds, which is also the host's own slot
  const char* sent;    // the field of the entry line
};

const ColourCase colourCases[] = {
    {"plain", "190", 190, "190"},
    {"top", "255", 255, "255"},
    {"justAbove", "256", 0, "0"},
    {"handEdited300", "300", 44, "44"},
    {"negative", "-1", 255, "255"},
    {"blanksAround", "  7 ", 7, "7"},
    {"notANumber", "red", 0, "0"},
    {"empty", "", 0, "0"},
    {"missing", nullptr, 0, "0"},
};

class PlayerColour : public SettingsFolderTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(PlayerColour, ReadsAsTheSameByteOnBothRoadsAndTheEntryIsTaken) {
  const ColourCase& c = GetParam();
  std::string text = "[player]\r\nname=Zed\r\nship=2\r\navatar=3\r\ncolor_green=52\r\ncolor_blue=28\r\n";
  if (c.stored) text += std::string("color_red=") + c.stored + "\r\n";
  folder.write("varnix.ini", text);
  ASSERT_TRUE(iniOpen());
  const settings::PlayerProfile profile = settings::readPlayerProfile();
  iniRelease();
  EXPECT_EQ(profile.red, c.read);

  const std::string line = lobby::enterLine(profile);
  EXPECT_EQ(line, std::string("vx_playerEnter Zed,") + c.sent + ",52,28,2,3");

  lobby::LobbyState host;
  host.isHost = true;
  host.ownId = 1;
  host.ownIp = host.hostIp = "10.0.0.1";
  host.sessionState = lobby::SessionState::open;
  host.rows[0].playerName = "brennwick";
  host.rows[0].ip = "10.0.0.1";
  host.cleared = {"10.0.0.9"};
  const lobby::Reaction r = lobby::handleLobbyLine(host, {"0.1.0.0", [] { return false; }}, "10.0.0.9", line);
  ASSERT_FALSE(r.ui.empty()) << "the host dropped the entry";
  const auto* insert = std::get_if<lobby::ui::InsertSlot>(&r.ui.front());
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->record.red, c.read);
  EXPECT_EQ(insert->record.green, 52);
  EXPECT_EQ(insert->record.blue, 28);
  EXPECT_EQ(r.state.rows[insert->record.slotIndex].red, c.read);
}

INSTANTIATE_TEST_SUITE_P(StoredText, PlayerColour, ::testing::ValuesIn(colourCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Profile : public SettingsFolderTest {};

TEST_F(Profile, EveryKeyIsReadAsItsDeclarationSays) {
  folder.write("varnix.ini",
               "[player]\r\nname=  big ace  \r\ncolor_red=300\r\ncolor_green=52\r\ncolor_blue=-2\r\n"
               "spectator=2\r\nship=9\r\nskin=3\r\navatar=x\r\n");
  ASSERT_TRUE(iniOpen());
  const settings::PlayerProfile p = settings::readPlayerProfile();
  iniRelease();
  // The name trimmed; the colours as bytes; the numbers as integers, with no range of their own.
  EXPECT_EQ(p, (settings::PlayerProfile{"big ace", 44, 52, 254, 9, 0, 3, true}));
}

TEST_F(Profile, WithoutTheSettingsOpenEveryPartHasItsReadersDefault) {
  folder.write("varnix.ini", "[player]\r\nname=ace\r\nship=2\r\n");
  EXPECT_EQ(settings::readPlayerProfile(), settings::PlayerProfile{});
}

}  // namespace
