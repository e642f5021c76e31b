#include "pc/console/glyphs.h"

#include <string_view>

#include "machine/bytes.h"

namespace pc {
namespace {

// clang-format off
constexpr std::u16string_view kUpperHalf =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// Where the upper half holds lead bytes, frames are drawn with some of the control codes.
constexpr std::u16string_view kControls =
    u" ╔╗╚╝║═         ╬    ╩╦╣ ╠      ";
// clang-format on
static_assert(kUpperHalf.size() == 128 && kControls.size() == 32);

std::string utf8(char16_t code) {
  const auto six_bits = [code](int shift) { return char(0x80 | (code >> shift & 0x3F)); };
  if (code < 0x80) return {char(code)};
  if (code < 0x800) return {char(0xC0 | code >> 6), six_bits(0)};
  return {char(0xE0 | code >> 12), six_bits(6), six_bits(0)};
}

}  // namespace

std::string glyph(char character) {
  const u8 code = character;
  if (code < kControls.size()) return utf8(kControls[code]);
  if (code >= 0x80) return utf8(kUpperHalf[code - 0x80]);
  return utf8(code == 0x7F ? u'⌂' : code);
}

}  // namespace pc
