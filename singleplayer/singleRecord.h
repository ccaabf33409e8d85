#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

// The single-player progress record: "eee-mmm-hhh-status", three groups of three decimal digits, the
// medal sets of easy, medium and hard. A medal set has one bit per map: map number m is bit 2^(m-1).
// In the settings file ([single] status) it is kept scrambled (uEncrypt).

inline constexpr std::string_view emptySingleStatus = "000-000-000-status";

// The plain record from its stored form. A blank or undecodable value (edited, damaged, or stored by a
// build with another scrambler key) is replaced by the empty record, which is also written back, so
// the shared settings object must be open.
std::string decodeSingleStatus(std::string_view stored);

// The three medal sets at positions 1-3, 5-7 and 9-11. nullopt when the record is too short or a group
// is not three decimal digits: an error the caller must handle, as 0 would silently mean "no medals".
[[nodiscard]] std::optional<std::array<int, 3>> parseSingleStatus(std::string_view plain);

// True when all five maps of a difficulty have been won.
bool levelComplete(int medalSet);

// The decimal text of n with leading '0's to three characters; longer texts stay as they are.
std::string str_zeroFill3(int n);

// The plain record of three medal sets.
std::string singleStatusText(const std::array<int, 3>& sets);
