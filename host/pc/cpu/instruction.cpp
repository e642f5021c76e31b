/*
 * Sorts the instruction at the start of the given bytes into the kinds that need care before
 * emulation. classify() steps over the prefixes, then tests the opcode and operand byte; whatever
 * matches no test is ordinary.
 */
#include "pc/cpu/instruction.h"

namespace pc {
namespace {

using Kind = Instruction::Kind;

constexpr u8 kOperandSize = 0x66;
constexpr u8 kFirstEscape = 0xD8;
constexpr u8 kLastEscape = 0xDF;
constexpr u8 kShortJump = 0xEB;
constexpr u8 kToItself = 0xFE;
constexpr u8 kHalt = 0xF4;
constexpr u8 kUnaryGroup = 0xF7;
constexpr u8 kShiftByOneGroup = 0xD0;  // for bytes; the next is for words
constexpr u8 kShiftByClGroup = 0xD2;   // likewise
constexpr u8 kSignedMember = 7;        // of each group
constexpr u8 kTwoByteOpcode = 0x0F;
constexpr u8 kDoubleShiftLeft = 0xA5;  // this and the next follow it, and shift by CL
constexpr u8 kDoubleShiftRight = 0xAD;
constexpr u8 kSplitDigits = 0xD4;
constexpr std::size_t kZerosThatAreNoCode = 8;

bool is_prefix(u8 byte) {
  return std::string_view("\x26\x2E\x36\x3E\x64\x65\x66\x67\xF0\xF2\xF3").find(char(byte)) !=
         std::string_view::npos;
}

// The bytes of displacement behind an operand byte.
int displacement(u8 operand) {
  const int mode = operand >> 6;
  const bool direct = mode == 0 && (operand & 7) == 6;
  // Modes 1 and 2 have as many bytes as their number, 0 and 3 have none, except for the direct
  // address: 0x46 gives 1, 0xC1 gives 0, 0x06 gives 2.
  return direct ? 2 : mode % 3;
}

bool names_cx(u8 operand) { return operand >> 6 == 3 && (operand & 7) == 1; }

}  // namespace

Instruction classify(std::span<const u8> code) {
  std::size_t prefixes = 0;
  bool wide = false;
  for (; is_prefix(code[prefixes]); ++prefixes) {
    // At most 14 prefixes pass, so the furthest read below, code[prefixes + 2], is index 16, the
    // last of the kLookAhead bytes.
    if (prefixes + 1 == Instruction::kLongest) return {Kind::invalid};
    wide |= code[prefixes] == kOperandSize;
  }
  const u8 opcode = code[prefixes];
  const u8 operand = code[prefixes + 1];

  if (opcode == kHalt) return {Kind::halt};
  if (opcode == kShortJump && operand == kToItself) return {Kind::endless_jump};
  if (opcode == kSplitDigits && operand == 0) return {Kind::invalid};
  if (opcode >= kFirstEscape && opcode <= kLastEscape) {
    return {Kind::coprocessor, u16(prefixes + 2 + displacement(operand))};
  }
  const bool is_signed = (operand >> 3 & 7) == kSignedMember;
  if (is_signed && (opcode & ~1) == kShiftByOneGroup) return {Kind::halve_signed};
  if ((opcode & ~1) == kShiftByClGroup && !names_cx(operand)) {
    if (!is_signed || wide) return {Kind::shift_by_cl};
    // After 7 places a byte holds nothing but copies of its sign, a word after 15: 0x80 becomes
    // 0xFF and stays so.
    return {.kind = Kind::shift_by_cl, .longest_shift = u8(opcode == kShiftByClGroup ? 7 : 15)};
  }
  if (opcode == kTwoByteOpcode && (operand == kDoubleShiftLeft || operand == kDoubleShiftRight) &&
      !names_cx(code[prefixes + 2])) {
    return {Kind::shift_by_cl};
  }
  if (is_signed && opcode == kUnaryGroup) {
    return {wide ? Kind::signed_divide_32 : Kind::signed_divide_16};
  }
  // Two zero bytes are a valid ADD, so it takes eight in a row to count as no code.
  const auto start = code.first(kZerosThatAreNoCode);
  if (std::all_of(start.begin(), start.end(), [](u8 byte) { return byte == 0; })) {
    return {Kind::no_code};
  }
  return {};
}

}  // namespace pc
