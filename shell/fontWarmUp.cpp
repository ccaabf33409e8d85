#include "shell/fontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

FontDatabaseWarmUp::FontDatabaseWarmUp() : thread_([] { (void)QFontDatabase::families(); }) {}

FontDatabaseWarmUp::~FontDatabaseWarmUp() {
  thread_.join();
}
