#pragma once
// Which writing systems a font serves, judged by the letters it maps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::index {

// A script counts once the font maps this many of its letters. Real alphabets run from 22
// letters (Hebrew) upwards, while Latin fonts carry a few strays of other scripts (pi and omega
// of the Mac character set, a ligature or two): eight sits well between the two.
inline constexpr std::size_t kMinScriptLetters = 8;

// Letters (general category L) of one script word among the code points. Characters whose
// Unicode Script property is Common or Inherited (punctuation, digits, currency signs, format
// characters, combining marks) belong to no script.
std::size_t letters_of_script(std::span<const std::uint32_t> code_points, std::string_view word);

// Script words of every script with at least kMinScriptLetters letters: first latin, greek,
// cyrillic, hebrew, arabic, devanagari and cjk (Han, kana, Hangul and Bopomofo) in that order,
// then the other scripts by name in lower case with '-' between words ("thai", "old-italic").
std::vector<std::string> script_support(std::span<const std::uint32_t> code_points);

}  // namespace zelk::index
