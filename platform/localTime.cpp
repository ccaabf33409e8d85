#include "localTime.h"

#include <QDateTime>
#include <QLocale>

#include "platform/cp1252.h"

namespace platform {

std::string shortDateLongTimeNow() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  return toCp1252(locale.toString(now.date(), QLocale::ShortFormat) + " " +
                  locale.toString(now.time(), QLocale::LongFormat));
}

}  // namespace platform
