#pragma once
#include <initializer_list>
#include <string_view>

#include "platform/prompter.h"

class QWidget;

// The messages every window shows the player, put to the prompter in use (platform/prompter.h); the
// start-up installs the real one, which shows our skinned message dialog.

// Our skinned message dialog: buttons and title in the player's language. Returns the button pressed.
platform::MsgButton messageDlg(std::string_view text, platform::MsgKind kind,
                               std::initializer_list<platform::MsgButton> buttons, QWidget* owner = nullptr);

// The platform's standard box with a single OK button, for the moments before any skin or language
// exists (a second copy of the menu, a missing menu.ini).
void plainMessage(std::string_view text, platform::MsgKind kind = platform::MsgKind::information,
                  QWidget* owner = nullptr);
