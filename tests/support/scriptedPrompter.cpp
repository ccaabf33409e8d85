#include "scriptedPrompter.h"

namespace platform {

MsgButton ScriptedPrompter::ask(QWidget*, const PromptRequest& request) {
  asked_.push_back(request);
  if (script_.empty()) return escapeButton(request);
  MsgButton b = script_.front();
  script_.pop_front();
  return b;
}

}  // namespace platform
