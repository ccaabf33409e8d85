#include <QCoreApplication>
#include <cstdio>

#include "platform/programFolder.h"
#include "settings/errorMessages.h"

// Logs one entry into the error log of the program folder given, for scripts that watch the log on a
// disk of their own. Exit 0 when the entry was written, 1 when it went to standard error instead.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PROGRAM_FOLDER MESSAGE\n", argv[0]);
    return 2;
  }
  const QCoreApplication app(argc, argv);
  platform::setProgramFolder(argv[1]);
  return settings::errorLog(argv[2]) ? 0 : 1;
}
