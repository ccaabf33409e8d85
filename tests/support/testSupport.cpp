#include "testSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>

#include "platform/copyDataSend.h"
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

void SettingsFolderTest::expectStored(const std::vector<StoredKey>& keys) const {
  for (const StoredKey& k : keys) EXPECT_EQ(stored(k.section, k.key), k.text) << "[" << k.section << "] " << k.key;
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

int commonLoopbackPort(const std::function<bool(int port)>& startAll, const char* address) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int port = freeLoopbackPort(address);
    if (startAll(port)) return port;
  }
  return 0;
}

void scopeEndpointsToThisProcess() {
  if (qEnvironmentVariableIsEmpty(platform::copyDataScopeVariable)) {
    qputenv(platform::copyDataScopeVariable, QByteArray("test-") + QByteArray::number(qint64(::getpid())));
  }
}

void removeOwnEndpointFiles() {
  std::string error;
  // Every endpoint file of the scope ends like this one: the scope is the last part of the name.
  const std::string probe = platform::copyDataSocketPath("scope", error);
  const size_t slash = probe.rfind('/');
  const size_t dot = probe.rfind('.');
  if (probe.empty() || slash == std::string::npos || dot == std::string::npos || dot < slash) return;
  const std::string folder = probe.substr(0, slash);
  const std::string ending = probe.substr(dot);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}
