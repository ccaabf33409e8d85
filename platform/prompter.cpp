#include "prompter.h"

#include <algorithm>

namespace platform {
namespace {

class SilentPrompter : public Prompter {
 public:
  MsgButton ask(QWidget*, const PromptRequest& request) override { return escapeButton(request); }
};

SilentPrompter silent;
Prompter* current = &silent;

}  // namespace

MsgButton escapeButton(const PromptRequest& request) {
  auto has = [&](MsgButton id) {
    return std::any_of(request.buttons.begin(), request.buttons.end(),
                       [id](const PromptButton& b) { return b.id == id; });
  };
  for (MsgButton id : {MsgButton::cancel, MsgButton::no, MsgButton::ok}) {
    if (has(id)) return id;
  }
  return request.buttons.size() == 1 ? request.buttons.front().id : MsgButton::none;
}

Prompter& prompter() {
  return *current;
}

Prompter* setPrompter(Prompter* p) {
  Prompter* previous = current == &silent ? nullptr : current;
  current = p ? p : &silent;
  return previous;
}

}  // namespace platform
