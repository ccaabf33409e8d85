#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  // Each test process meets only the copy-data endpoints it made itself, never a menu that is open on
  // the desktop or another test running beside it.
  if (qEnvironmentVariableIsEmpty("VARNIX_COPYDATA_SCOPE")) {
    qputenv("VARNIX_COPYDATA_SCOPE", QByteArray("test-") + QByteArray::number(QCoreApplication::applicationPid()));
  }
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
