#pragma once
#include <string>
#include <utility>
#include <vector>

class QWidget;

// Every message the player sees goes through the current Prompter: the real one shows our skinned
// message dialog, tests install a scripted one that records what was asked and answers from a script.
#include "platform/scopedInstall.h"

namespace platform {

enum class MsgKind { warning, error, information, confirmation };

enum class MsgButton { none, yes, no, ok, cancel, abort };

struct PromptButton {
  MsgButton id;
  std::string caption;  // Windows-1252 bytes, as the language file holds them
};

struct PromptRequest {
  std::string title;
  std::string text;
  MsgKind kind = MsgKind::information;
  std::vector<PromptButton> buttons;
  // False for the platform's standard box, shown while no skin exists yet (or instead of it).
  bool skinned = true;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows the request modally over owner (may be null) and returns the button pressed; closing the box
  // without a button gives the escape answer of escapeButton().
  virtual MsgButton ask(QWidget* owner, const PromptRequest& request) = 0;
};

// What Esc or the window's close button answers: cancel, else no, else ok, else the only button.
MsgButton escapeButton(const PromptRequest& request);

// The prompter in use. Until one is installed, asking answers escapeButton() without showing anything.
Prompter& prompter();
// Installs p (not owned; null restores the silent default) and returns the one it replaced.
Prompter* setPrompter(Prompter* p);

// Installs a prompter for the lifetime of a scope (tests).
using ScopedPrompter = ScopedInstall<Prompter, setPrompter>;

}  // namespace platform
