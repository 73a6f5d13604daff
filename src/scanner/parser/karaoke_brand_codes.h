#pragma once

// The karaoke brand codes that the filename parser recognises (and that the
// brand-code checks of the karaoke tools share), and the prefix rule.

#include <array>
#include <optional>
#include <string_view>

namespace velmaris::scanner {

// KARAOKE_BRAND_CODES: 90 upper-case codes of two to four ASCII letters. The
// order matters to brand_from_prefix: SF comes before SFE and SFX, TM before
// TMP.
inline constexpr std::array<std::string_view, 90> kKaraokeBrandCodes = {
    "SC",  "SGB",  "SF",  "PHM", "CB",  "GEM", "MM",  "SBI", "ZPA", "SSB", "SYB",  "ASK", "MRH", "STP", "SAP",
    "DK",  "PH",   "SDK", "TM",  "STK", "RSQ", "JTG", "KAR", "MTR", "GP",  "HSK",  "SUN", "VKA", "PSG", "ABM",
    "MLS", "CAVE", "POW", "AH",  "THM", "CHP", "RAS", "TOP", "SPO", "LIO", "STAR", "EXP", "FUN", "HIT", "KAL",
    "PRO", "SWV",  "VCS", "ZAN", "GMD", "QUA", "SFE", "BSC", "CDG", "DVD", "GRN",  "KHM", "NUK", "PIO", "PKS",
    "RBK", "SFX",  "SMH", "SVD", "USR", "ZOO", "CMK", "DAM", "DAP", "DBL", "EMG",  "FLX", "GNR", "JMK", "KSG",
    "LEG", "MPC",  "NPC", "OKM", "PER", "PKG", "RBI", "SGP", "SKG", "SNG", "SPA",  "TAP", "TMP", "UNQ", "WLD",
};

// Whether `code` is one of kKaraokeBrandCodes, exactly (case-sensitive).
bool is_karaoke_brand_code(std::string_view code);

// The first code of kKaraokeBrandCodes, in table order, with which the
// upper-cased `stem` (full Unicode case mapping: "ß" becomes "SS") begins;
// nothing needs to follow the code, so "SCARLET" gives SC. nullopt when no
// code fits. The view points into the table.
std::optional<std::string_view> brand_from_prefix(std::string_view stem);

}  // namespace velmaris::scanner
