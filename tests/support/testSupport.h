#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fileOps.h"
#include "platform/programFolder.h"

// A program folder of the test's own in a temporary directory; the program finds every file in it.
class TempProgramFolder {
 public:
  TempProgramFolder() { platform::setProgramFolder(dir_.path().toStdString()); }
  std::string path(const std::string& relative = "") const {
    return dir_.path().toStdString() + "/" + relative;
  }
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const { return platform::fileExists(path(relative)); }
  // menuError.log, or empty when nothing was logged.
  std::string log() const { return exists("menuError.log") ? read("menuError.log") : ""; }

 private:
  QTemporaryDir dir_;
};

// A test whose program folder's varnix.ini is the shared settings object's file. No profile is current
// when it starts, and whatever it leaves open is let go (without a profile refresh) when it ends.
class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The raw text of a key as the settings file holds it now, read past the shared object.
  std::optional<std::string> stored(const char* section, const char* key) const;
  // Each key holds its text in the settings file now; a key that does not is named.
  struct StoredKey {
    const char* section;
    const char* key;
    const char* text;
  };
  void expectStored(const std::vector<StoredKey>& keys) const;
  TempProgramFolder folder;
};

// Sets an environment variable (unsets it for nullptr) while it lives, then gives back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Gives a variable a value while it lives, then gives back the one it had.
template <class T>
class ScopedValue {
 public:
  ScopedValue(T& variable, T value) : variable_(variable), old_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(old_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T old_;
};

// Reads a fixture file kept beside the tests (tests/<subject>/fixtures/...).
std::string readFixture(const std::string& relative);

// Runs the test thread's events (accepting, timers, datagrams) until the condition holds, for at most
// the given time; false when it never did.
bool waitFor(const std::function<bool()>& done, int ms = 5000);

// A TCP port that is free on the given loopback address right now (the system's own choice).
int freeLoopbackPort(const char* address = "127.0.0.1");

// A port that several servers share, each on a loopback address of its own, as every front end on a
// LAN listens on the same one: the system's free choice on `address`, which a server on another
// address may find taken all the same, so up to ten ports are tried. `startAll` starts every server on
// the port it is given, replacing what an earlier try made, and says whether all of them started.
// The port they all listen on, or 0.
int commonLoopbackPort(const std::function<bool(int port)>& startAll, const char* address = "127.0.0.1");

// Each test process meets only the copy-data endpoints it made itself, never a menu that is open on
// the desktop or another test running beside it: the scope of its endpoint names is its own.
void scopeEndpointsToThisProcess();
// Removes the endpoint files of this process's scope that are still there, such as those of windows
// that live until the process ends; a later process with the same number would find them in its way.
void removeOwnEndpointFiles();
