/*
 * Defines the shared text tables and turns a message key into a reference into one of them.
 */
#include "languageTexts.h"

std::array<std::string, 6> res_levelNames;
std::array<std::string, 6> res_levelTexts;
std::array<std::string, 5> res_avatarNames;
std::array<std::string, 5> res_avatarTexts;
std::array<std::string, 5> res_varnixNames;
std::array<std::string, 5> res_varnixTexts;
std::array<std::string, 3> res_difficultStage;
std::array<std::string, 101> res_messages;
WindowTexts res_windowTexts;
MsgDialogTexts res_msgdialog;

const std::string& languageMessage(int key) {
  // The language file's own text for a missing key.
  static const std::string missingText = "-1";
  // Key 100 reads slot 0 and key 200 slot 100, the last of the 101.
  if (key < 100 || key > 200) return missingText;
  return res_messages[static_cast<size_t>(key - 100)];
}
