#pragma once
#include <QTemporaryDir>
#include <string>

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

 private:
  QTemporaryDir dir_;
};

// Reads a fixture file kept beside the tests (tests/<subject>/fixtures/...).
std::string readFixture(const std::string& relative);
