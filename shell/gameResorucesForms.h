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

// Our skinned message dialog: buttons and title in the player's language. Returns the button pressed.
platform::MsgButton messageDlg(std::string_view text, platform::MsgKind kind,
                               std::initializer_list<platform::MsgButton> buttons, QWidget* owner = nullptr);

// The platform's standard box with a single OK button, for the moments before any skin or language
// exists (a second copy of the menu, a missing menu.ini).
void plainMessage(std::string_view text, platform::MsgKind kind = platform::MsgKind::information,
                  QWidget* owner = nullptr);

// The real prompter: shows our message dialog (skinned requests) or a standard box (plain ones).
class DialogPrompter : public platform::Prompter {
 public:
  platform::MsgButton ask(QWidget* owner, const platform::PromptRequest& request) override;
};
