#pragma once
#include <optional>
#include <string>

// The background code of the player's single-player progress: one '0'/'1' per difficulty, '1' where
// all five maps are won. "000" without a settings file; nothing when the record cannot be read.
std::optional<std::string> progressCode();
