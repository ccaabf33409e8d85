#pragma once
#include <string>
#include <string_view>

#include "platform/prompter.h"

class QObject;
class QWidget;

// Gives a window and the components it owns their texts from the named language file in the program
// folder (section = the window's object name). Returns true.
bool localizeForm(QWidget* window, std::string_view fileName);

// The per-component rule of localisation; value is Windows-1252 bytes.
void applyText(std::string_view value, QObject* component);

// The real prompter behind kit/messages.h: shows our message dialog (skinned requests) or a standard
// box (plain ones).
class DialogPrompter : public platform::Prompter {
 public:
  platform::MsgButton ask(QWidget* owner, const platform::PromptRequest& request) override;
};
