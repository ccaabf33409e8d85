#include <gtest/gtest.h>

#include <QApplication>

#include "testSupport.h"

// Window tests run on Qt's offscreen platform unless the caller chose another.
int main(int argc, char** argv) {
  scopeEndpointsToThisProcess();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  removeOwnEndpointFiles();
  return failed;
}
