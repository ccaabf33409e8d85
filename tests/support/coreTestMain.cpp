#include <gtest/gtest.h>

#include <QCoreApplication>

#include "testSupport.h"

int main(int argc, char** argv) {
  scopeEndpointsToThisProcess();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  removeOwnEndpointFiles();
  return failed;
}
