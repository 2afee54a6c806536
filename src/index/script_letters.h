#pragma once
// Which writing systems a font serves, judged by the letters it maps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::index {

// A script counts once the font maps this many of its letters. The smallest alphabets in use have
// 16 to 20 letters (Tagbanwa, Buhid, Ogham) and most far more, while Latin fonts carry strays of
// other scripts: pi and omega of the Mac character set, or the 14 Coptic letters of the Greek
// block, which alone cannot write Coptic.
inline constexpr std::size_t kMinScriptLetters = 16;

// Letters (general category L) of one script word among the code points. Characters whose
// Unicode Script property is Common or Inherited (punctuation, digits, currency signs, format
// characters, combining marks) belong to no script.
std::size_t letters_of_script(std::span<const std::uint32_t> code_points, std::string_view word);

// Script words of every script with at least kMinScriptLetters letters: first latin, greek,
// cyrillic, hebrew, arabic, devanagari and cjk (Han, kana, Hangul and Bopomofo) in that order,
// then the other scripts by name in lower case with '-' between words ("thai", "old-italic").
std::vector<std::string> script_support(std::span<const std::uint32_t> code_points);

}  // namespace zelk::index
