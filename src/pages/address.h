// Dotted addresses of the Wi-Fi page: the check and normalisation the save
// and the read-back apply, and the layout of a text in the address field
// (four groups of three digit positions with fixed dots, right-aligned).
#pragma once

#include <string>
#include <string_view>

namespace limer::pages {

// The address field with no digit in it.
inline constexpr std::string_view kEmptyAddressField = "   .   .   .   ";
inline constexpr std::size_t kAddressFieldLength = 15;

// True when the text splits at its first three dots into four parts that,
// with blanks (codes up to 32) trimmed at both ends, are each a decimal
// number of at most 255. A fourth dot belongs to the last part and spoils it.
bool CheckAddressText(std::string_view text);

// The four trimmed parts joined with "."; leading zeros stay.
std::string NormalizeAddressText(std::string_view text);

// The 15 characters an address field shows when a text is put into it. The
// text is cut into groups at its first three dots (missing groups are
// empty, a further dot stays in the last group). Each group, trimmed, is
// placed at the right end of its three positions when it has at most three
// characters, each a digit or a blank; any other group cannot be shown by
// digit positions and is left blank, so the field never shows a number the
// text did not hold, and the address check then refuses it.
std::string LayAddressText(std::string_view text);

}  // namespace limer::pages
