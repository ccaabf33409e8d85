#pragma once
#include <deque>
#include <vector>

#include "platform/prompter.h"

namespace platform {

// Records every request; answers from the script in order, then escapeButton().
class ScriptedPrompter : public Prompter {
 public:
  MsgButton ask(QWidget* owner, const PromptRequest& request) override;

  void answer(MsgButton b) { script_.push_back(b); }
  const std::vector<PromptRequest>& asked() const { return asked_; }
  void clear() {
    asked_.clear();
    script_.clear();
  }

 private:
  std::vector<PromptRequest> asked_;
  std::deque<MsgButton> script_;
};

}  // namespace platform
