/*
 * Hands the command line to runMenu and returns its result.
 */
#include "shell/startup.h"

int main(int argc, char** argv) {
  return runMenu(argc, argv);
}
