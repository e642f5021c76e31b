#include "platform/blocks/pair.h"

namespace platform {
namespace {

struct Mapping {
  u16 error;
  Pair pair;
};

// The numbers are those of the call layer's interface, many of which DOS never answers.
// clang-format off
constexpr Mapping kMappings[] = {
    {  1, kBadParameter},     // invalid function
    {  2, kNotFound},
    {  3, kPathNotFound},
    {  4, kLimitReached},     // too many open files
    {  5, kAccessDenied},
    {  6, kBadParameter},     // invalid handle
    {  7, kMemoryDestroyed},
    {  8, kExhausted},        // not enough memory
    { 11, kBadParameter},     // bad format
    { 12, kAccessDenied},     // invalid access
    { 13, kBadParameter},     // invalid data
    { 15, kBadParameter},     // invalid drive
    { 17, kBadParameter},     // not the same device
    { 18, kNotFound},         // no more files
    { 19, kAccessDenied},     // write-protected
    { 21, kNotReady},
    { 27, kNotReady},         // sector not found
    { 32, kAccessDenied},     // sharing violation
    { 33, kAccessDenied},     // lock violation
    { 36, kExhausted},        // sharing buffer full
    { 53, kNetworkError},
    { 65, kNetworkError},
    { 82, kLimitReached},     // cannot make a directory entry
    { 87, kBadParameter},
    {100, kLimitReached},
    {101, kAccessDenied},
    {102, kAccessDenied},
    {103, kLimitReached},
    {105, kAccessDenied},
    {108, kAccessDenied},     // drive locked
    {111, kExhausted},        // buffer too small
    {112, kExhausted},        // disk full
    {121, kTimedOut},
    {123, kBadParameter},     // invalid name
    {127, kNotFound},
    {152, kLimitReached},
    {180, kBadParameter},
    {182, kBadParameter},
    {183, kAlreadyExists},
    {186, kBadParameter},
    {187, kNotFound},
    {188, kBadParameter},
    {189, kBadParameter},
    {190, kBadParameter},
    {192, kAccessConflict},
    {193, kAccessConflict},
    {194, kExhausted},
    {195, kBadParameter},
    {196, kExhausted},
    {198, kBadParameter},
    {199, kExhausted},
    {206, kBadParameter},     // name not in 8.3 form
    {303, kBadParameter},
    {304, kBadParameter},
    {307, kBadParameter},
    {308, kBadParameter},
    {309, kBadParameter},
};
// clang-format on

}  // namespace

Pair QXLCSPER(machine::Error error) {
  for (const Mapping& row : kMappings) {
    if (row.error == u16(error)) return row.pair;
  }
  return kUnmappedError;
}

}  // namespace platform
