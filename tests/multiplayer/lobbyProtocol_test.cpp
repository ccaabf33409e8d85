#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/lobbyProtocol.h"
#include "multiplayer/netPorts.h"
#include "settings/iniParse.h"
#include "testSupport.h"

using namespace lobby;

namespace {

// ---- Line codec ----

std::vector<std::string> splitAll(const std::vector<std::string>& chunks, bool* ok = nullptr) {
  LineSplitter s;
  std::vector<std::string> lines;
  bool good = true;
  for (const std::string& c : chunks) good = s.feed(c, lines) && good;
  if (ok) *ok = good;
  return lines;
}

TEST(LineSplitter, LinesEndAtCrLfWhereverTheChunksBreak) {
  using V = std::vector<std::string>;
  EXPECT_EQ(splitAll({"vx_svLoading\r\nvx_playerId 3\r\n"}), (V{"vx_svLoading", "vx_playerId 3"}));
  EXPECT_EQ(splitAll({"vx_chat", "Message a: b\r", "\n", "vx_svLoading\r\n"}),
            (V{"vx_chatMessage a: b", "vx_svLoading"}));
  // A peer that ends with LF alone is understood; a blank line is a line (and names no command).
  EXPECT_EQ(splitAll({"a\nb\r\n\r\n"}), (V{"a", "b", ""}));
  // A CR inside a line is part of it; only the one before LF belongs to the line end.
  EXPECT_EQ(splitAll({"a\rb\r\n"}), (V{"a\rb"}));
  // No line end, no message: the tail of a connection that broke off is not acted on.
  EXPECT_EQ(splitAll({"vx_sessionClosed"}), V{});
}

TEST(LineSplitter, ALineOfTheCapIsKeptAndOneByteMoreEndsTheConnection) {
  const std::string full(kMaxLineBytes, 'x');
  bool ok = false;
  // Byte by byte, so the CR waits alone at the cap for its LF.
  std::vector<std::string> chunks;
  for (char c : full + "\r\n") chunks.emplace_back(1, c);
  EXPECT_EQ(splitAll(chunks, &ok), std::vector<std::string>{full});
  EXPECT_TRUE(ok);

  LineSplitter s;
  std::vector<std::string> lines;
  EXPECT_FALSE(s.feed("vx_svLoading\r\n" + full + "y\r\nvx_playerId 2\r\n", lines));
  EXPECT_EQ(lines, std::vector<std::string>{"vx_svLoading"});  // what came before still counts
  EXPECT_TRUE(s.overflowed());
  EXPECT_FALSE(s.feed("vx_playerId 2\r\n", lines));  // and nothing after it
  EXPECT_EQ(lines.size(), 1u);
}

TEST(LineSplitter, AnEndlessLineIsRefusedBeforeItEnds) {
  // A peer that never sends a line end must not make us buffer without bound.
  LineSplitter s;
  std::vector<std::string> lines;
  EXPECT_TRUE(s.feed(std::string(kMaxLineBytes, 'x'), lines));
  EXPECT_FALSE(s.feed("xy", lines));
  EXPECT_TRUE(lines.empty());
}

TEST(LineFormat, BuiltLinesCannotCarryASecondLine) {
  EXPECT_EQ(frameLine(buildLine(cmd::chatMessage, "Ace: hi\r\nvx_sessionClosed")),
            "vx_chatMessage Ace: hi  vx_sessionClosed\r\n");
  EXPECT_EQ(frameLines({buildLine(cmd::svLoading), buildLine(cmd::playerEnterOk, "")}),
            "vx_svLoading\r\nvx_playerEnterOk \r\n");
}

TEST(LineFormat, ParametersAreEverythingAfterTheFirstSpaceUntrimmed) {
  const CommandLine a = splitCommand("VX_mapLimitTime  15 ");
  EXPECT_EQ(a.command, "VX_mapLimitTime");
  EXPECT_EQ(a.parameters, " 15 ");
  EXPECT_TRUE(sameCommand(a.command, cmd::mapLimitTime));
  EXPECT_FALSE(sameCommand("vx_mapLimitTimes", cmd::mapLimitTime));
  const CommandLine b = splitCommand("vx_sessionClosed");
  EXPECT_EQ(b.command, "vx_sessionClosed");
  EXPECT_EQ(b.parameters, "");
}

// ---- Fields ----

TEST(PopField, TrimsTheRestAndCutsAtTheFirstComma) {
  std::string rest = "  sKidd ,12 , 25,200  ";
  EXPECT_EQ(popField(rest), "sKidd ");  // the field keeps blanks before its comma
  EXPECT_EQ(popNumber(rest), 12);
  EXPECT_EQ(popField(rest), "25");
  EXPECT_EQ(popField(rest), "200");
  EXPECT_EQ(rest, "");
  EXPECT_EQ(popField(rest), "");
  EXPECT_EQ(popNumber(rest), std::nullopt);  // a missing number does not convert
}

TEST(PopField, NumbersAreDecimalIntegersOrNothing) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"7", 7},      {" -3 ", -3},       {"+4", 4},        {"0x10", std::nullopt},
               {"1.5", std::nullopt}, {"12a", std::nullopt}, {"", std::nullopt},
               {"99999999999", std::nullopt}};
  for (const Case& c : cases) {
    std::string rest = c.text;
    EXPECT_EQ(popNumber(rest), c.value) << c.text;
  }
}

constexpr const char* officeReply = "vxSession,office, test room, 4,1, 10.0.0.5, open";

TEST(FieldAt, DropsLeadingFieldsThenCutsAtTheNextComma) {
  const char* expected[] = {"vxSession", "office", "test room", "4", "1", "10.0.0.5", "open", ""};
  for (int n = 0; n < 8; ++n) EXPECT_EQ(fieldAt(officeReply, n), expected[n]) << n;
  EXPECT_EQ(fieldAt("a ,  b  ,c", 1), "b  ");
}

// ---- Discovery ----

TEST(Discovery, OnlyTheExactRequestIsAnswered) {
  EXPECT_TRUE(isSessionRequest("vxClSessionRequest"));
  for (std::string_view other : {"vxclsessionrequest", "vxClSessionRequest ", "vxClSessionRequest\r\n",
                                 " vxClSessionRequest", "vxClSessionReques", ""}) {
    EXPECT_FALSE(isSessionRequest(other)) << other;
  }
  EXPECT_FALSE(isSessionRequest(std::string_view("vxClSessionRequest\0", 19)));
}

TEST(Discovery, TheReplyCarriesTheSessionAsTheListReadsIt) {
  const std::string reply = buildSessionReply("office", "test room", 4, 1, "10.0.0.5", "open");
  EXPECT_EQ(reply, officeReply);
  EXPECT_EQ(parseSessionReply(reply), (SessionReply{"office", "test room", "4", "1", "10.0.0.5", "open"}));
  // An empty name, a blank map and the empty state word of a host in no state still parse.
  EXPECT_EQ(parseSessionReply(buildSessionReply("", " ", 8, 1, "127.0.0.1", sessionStateWord(SessionState::aborted))),
            (SessionReply{"", "", "8", "1", "127.0.0.1", ""}));
  // Blanks at a field's end stay, except at the last field's: the reader trims what follows each comma.
  EXPECT_EQ(parseSessionReply(buildSessionReply("office ", "test room ", 4, 1, "10.0.0.5 ", "open ")),
            (SessionReply{"office ", "test room ", "4", "1", "10.0.0.5 ", "open"}));
}

TEST(Discovery, DatagramsThatAreNoRepliesAreIgnored) {
  for (std::string_view other : {"vxSession,office, test room, 4,1, 10.0.0.5",  // five commas
                                 "vxClSessionRequest", "session,a, b, 1,1, c, open", ""}) {
    EXPECT_EQ(parseSessionReply(other), std::nullopt) << other;
  }
  // The marker only has to be inside the first field.
  EXPECT_TRUE(parseSessionReply("  vxSession2,a, b, 1,1, c, open").has_value());
}

TEST(Discovery, StateWords) {
  EXPECT_EQ(sessionStateWord(SessionState::open), "open");
  EXPECT_EQ(sessionStateWord(SessionState::loading), "loading");
  EXPECT_EQ(sessionStateWord(SessionState::running), "running");
  for (SessionState s : {SessionState::none, SessionState::aborted, SessionState::closed}) {
    EXPECT_EQ(sessionStateWord(s), "");
  }
}

// ---- Ports ----

class NetPortsTest : public SettingsFolderTest {};

TEST_F(NetPortsTest, MissingOrUnusablePortsBecome2315AndAreWrittenBack) {
  struct Case {
    const char* file;
    int lobby;
    int game;
  } cases[] = {
      {"[player]\r\nname=a\r\n", 2315, 2315},
      {"[net]\r\nport_lobby=0\r\nport_game=0\r\n", 2315, 2315},
      {"[net]\r\nport_lobby=2400\r\nport_game=abc\r\n", 2400, 2315},
      {"[net]\r\nport_lobby=70000\r\nport_game=2500\r\n", 2315, 2500},
  };
  for (const Case& c : cases) {
    folder.write("varnix.ini", c.file);
    const NetPorts p = netReadPorts();
    EXPECT_EQ(p.lobby, c.lobby) << c.file;
    EXPECT_EQ(p.game, c.game) << c.file;
    EXPECT_EQ(stored("net", "port_lobby"), std::to_string(c.lobby)) << c.file;
    EXPECT_EQ(stored("net", "port_game"), std::to_string(c.game)) << c.file;
    EXPECT_EQ(netPorts().lobby, c.lobby);
    EXPECT_FALSE(iniIsOpen());
  }
  EXPECT_EQ(stored("player", "name"), std::nullopt);  // the last file had none; nothing else was added
}

TEST_F(NetPortsTest, WithoutASettingsFileTheDefaultsStand) {
  folder.write("varnix.ini", "[net]\r\nport_lobby=2400\r\n");
  iniSetFile(folder.path("gone/varnix.ini"));
  EXPECT_EQ(netReadPorts().lobby, 2315);
  EXPECT_FALSE(folder.exists("gone/varnix.ini"));
}

}  // namespace
