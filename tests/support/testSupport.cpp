#include "testSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <cstdlib>
#include <stdexcept>

#include "settings/currentProfile.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"

void TempProgramFolder::write(const std::string& relative, const std::string& bytes) const {
  const std::string full = path(relative);
  QDir().mkpath(QString::fromStdString(full.substr(0, full.find_last_of('/'))));
  std::string error;
  if (!platform::writeFileAtomically(full, bytes, error)) throw std::runtime_error(full + ": " + error);
}

std::string TempProgramFolder::read(const std::string& relative) const {
  platform::ReadResult r = platform::readWholeFile(path(relative), std::string::npos / 2);
  if (r.status != platform::ReadStatus::ok) throw std::runtime_error(relative + ": cannot read");
  return r.bytes;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_, old_->c_str(), 1);
  } else {
    ::unsetenv(name_);
  }
}

std::string readFixture(const std::string& relative) {
  const std::string full = std::string(TEST_SOURCE_DIR) + "/" + relative;
  platform::ReadResult r = platform::readWholeFile(full);
  if (r.status != platform::ReadStatus::ok) throw std::runtime_error(full + ": cannot read");
  return r.bytes;
}

void SettingsFolderTest::SetUp() {
  currentProfile.clear();
  iniSetFile(folder.path("varnix.ini"));
}

void SettingsFolderTest::TearDown() {
  if (iniIsOpen()) iniRelease();
  currentProfile.clear();
}

std::optional<std::string> SettingsFolderTest::stored(const char* section, const char* key) const {
  if (!folder.exists("varnix.ini")) return std::nullopt;
  return settings::IniDocument::parse(folder.read("varnix.ini")).value(section, key);
}

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

int freeLoopbackPort(const char* address) {
  QTcpServer probe;
  probe.listen(QHostAddress(QString::fromLatin1(address)), 0);
  return probe.serverPort();
}
