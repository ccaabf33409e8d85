#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include "copyDataTesting.h"
#include "platform/copyData.h"
#include "testSupport.h"

// The stand-in engine, run from a program folder of its own the way the menu starts the engine.
namespace {

const bool scoped = (scopeCopyDataToThisProcess("acknex_test"), true);

struct EngineRun {
  int exitCode = -1;
  bool finished = false;
  std::string errors;  // standard error
};

class StandInEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(QString::fromStdString(folder_.path("bin")));
    ASSERT_TRUE(QFile::copy(ACKNEX_PROGRAM, QString::fromStdString(folder_.path("bin/acknex.exe"))));
    ASSERT_TRUE(QFile::copy(PONTEL_LIBRARY, QString::fromStdString(folder_.path("bin/libPontel.so"))));
  }

  // Starts bin/acknex.exe in the program folder and serves this thread's endpoints until it ends.
  EngineRun run(const QStringList& arguments, const QString& script) {
    QProcess engine;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VARNIX_ACKNEX_SCRIPT", script);
    engine.setProcessEnvironment(environment);
    engine.setWorkingDirectory(QString::fromStdString(folder_.path()));
    QEventLoop loop;
    QObject::connect(&engine, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    engine.start(QString::fromStdString(folder_.path("bin/acknex.exe")), arguments);
    loop.exec();
    EngineRun r;
    r.finished = engine.state() == QProcess::NotRunning && engine.exitStatus() == QProcess::NormalExit;
    if (!r.finished) {
      engine.kill();
      engine.waitForFinished();
    }
    r.exitCode = engine.exitCode();
    r.errors = engine.readAllStandardError().toStdString();
    return r;
  }

  TempProgramFolder folder_;
};

const QStringList singleplayer = QString("main_all.wdl -d singleplayer -d level_2 -nx 100").split(' ');
const QStringList host =
    QString("main_all.wdl -d multiplayer_server -sv -cl -d level_1 -sn duel -port 2316").split(' ');

const std::string settingsBefore = "; kept as it is\r\n[player]\r\nname=Ann\r\n\r\n[single]\r\nresult=none\r\nmap=2\r\n";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(StandInEngine, LogsItsStartLeavesTheResultAndEndsAsScripted) {
  struct Case {
    const char* script;
    QStringList arguments;
    std::optional<std::string> settings;  // varnix.ini before the run (none: no file)
    int exitCode;
    std::optional<std::string> settingsAfter;  // none: no file
    bool closes;
  };
  const std::string won = "; kept as it is\r\n[player]\r\nname=Ann\r\n\r\n[single]\r\nresult=win\r\nmap=2\r\n";
  const std::string lost = "; kept as it is\r\n[player]\r\nname=Ann\r\n\r\n[single]\r\nresult=lose\r\nmap=2\r\n";
  const Case cases[] = {
      {"win,close", singleplayer, settingsBefore, 0, won, true},
      {" lose , wait:50,close", singleplayer, settingsBefore, 0, lost, true},
      {"win,close", singleplayer, std::nullopt, 0, "[single]\r\nresult=win\r\n", true},
      // Only a single-player game has a result to leave.
      {"win,close", host, settingsBefore, 0, settingsBefore, true},
      // A crash leaves the menu without its close notification.
      {"crash", singleplayer, settingsBefore, 3, settingsBefore, false},
      // A script it cannot read stops it before it touches anything.
      {"win,jump", singleplayer, settingsBefore, 2, settingsBefore, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    QFile::remove(QString::fromStdString(folder_.path("varnix.ini")));
    QFile::remove(QString::fromStdString(folder_.path("bin/acknex.log")));
    if (c.settings) folder_.write("varnix.ini", *c.settings);

    const EngineRun r = run(c.arguments, c.script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exitCode, c.exitCode) << r.errors;

    const std::string workingDir = QDir(QString::fromStdString(folder_.path())).canonicalPath().toStdString();
    EXPECT_EQ(folder_.read("bin/acknex.log"), "cwd=" + workingDir + "\t" + c.arguments.join(' ').toStdString() + "\n");
    if (c.settingsAfter) {
      EXPECT_EQ(folder_.read("varnix.ini"), *c.settingsAfter);
    } else {
      EXPECT_FALSE(folder_.exists("varnix.ini"));
    }

    const bool started = c.exitCode != 2;
    EXPECT_EQ(has(r.errors, "A5_DLLAPI -> 511"), started) << r.errors;
    EXPECT_EQ(has(r.errors, "Pontel_sendAcknexStarted -> -1024"), started) << r.errors;
    EXPECT_EQ(has(r.errors, "sendCopyData - [100a] no recipient menu was found!"), started) << r.errors;
    EXPECT_EQ(has(r.errors, "Pontel_sendAcknexClose -> -1024"), c.closes) << r.errors;
  }
}

TEST_F(StandInEngine, TellsARunningMenuOfItsStartRestartAndClose) {
  std::vector<QByteArray> got;
  platform::CopyDataEndpoint menu;
  menu.setHandler([&](uint32_t, const QByteArray& bytes) {
    got.push_back(bytes);
    return 0u;
  });
  ASSERT_TRUE(menu.setTitle(QByteArray("varnix menu")));

  const EngineRun r = run(singleplayer, "restart,close");
  ASSERT_TRUE(r.finished) << r.errors;
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(got, (std::vector<QByteArray>{QByteArray("menuAcknexStarted", 18),
                                          QByteArray("menuAcknexRestart", 18),
                                          QByteArray("menuAcknexClose", 16)}));
  for (const char* call : {"Pontel_sendAcknexStarted -> 1024", "Pontel_sendAcknexRestart -> 1024",
                           "Pontel_sendAcknexClose -> 1024"}) {
    EXPECT_TRUE(has(r.errors, call)) << r.errors;
  }
  EXPECT_FALSE(has(r.errors, "[100")) << r.errors;
}

}  // namespace
