#pragma once
#include <string>
#include <string_view>

// What the engine's plug-in tells the menu, as the menu reads it.
enum class EngineNotice { started, restart, close, other };

// The text of a received record, read as the menu's 100-character buffer holds it: at most cbData
// bytes, at most 99, and only up to the first zero byte.
std::string notificationText(std::string_view bytes);

// The three texts are compared exactly; anything else is no notice of ours.
EngineNotice classifyNotification(std::string_view text);
