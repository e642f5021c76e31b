// The return-code pair, in which every service, step and processor answers.
//
// The primary is the class of the outcome and the secondary tells the cases of a class apart. Some
// pairs mean one thing between a service and its caller and another between modules, and so have
// two names.
#pragma once

#include "machine/errors.h"

namespace platform {

// The primaries, in rising order of gravity.
namespace severity {
constexpr u16 kOk = 0;
constexpr u16 kOtherBuild = 2;
constexpr u16 kWarning = 4;
constexpr u16 kConditional = 8;  // the gravest that a block service leaves to its caller to report
constexpr u16 kError = 12;
constexpr u16 kBadRequest = 16;
constexpr u16 kSevere = 20;
}  // namespace severity

struct Pair {
  u16 primary = 0;
  u16 secondary = 0;

  constexpr bool operator==(const Pair&) const = default;
};

// A pair with the auxiliary word, which is usually the error number behind it.
struct Triple {
  Pair pair;
  u16 auxiliary = 0;

  constexpr Triple() = default;
  constexpr Triple(Pair codes, u16 word = 0) : pair(codes), auxiliary(word) {}
  constexpr Triple(Pair codes, machine::Error error) : pair(codes), auxiliary(u16(error)) {}

  constexpr machine::Error error() const { return machine::Error{auxiliary}; }
  constexpr bool operator==(const Triple&) const = default;
};

constexpr bool failed(Pair pair) { return pair.primary != severity::kOk; }

// clang-format off
constexpr Pair kOk                  {0, 0};

constexpr Pair kForExecuteBuild     {2, 2};    // an execute or restart request
constexpr Pair kForRemoveBuild      {2, 3};
constexpr Pair kForInstallBuild     {2, 4};

constexpr Pair kShortRead           {4, 0};
constexpr Pair kNoRequestLeft       {4, 2};
constexpr Pair kNothingFound        {4, 4};    // of a search
constexpr Pair kPostponed           {4, 4};    // of a step or a request: try again
constexpr Pair kTimedOut            {4, 8};    // of a service
constexpr Pair kNotPacked           {4, 8};    // of a change file

constexpr Pair kFailed              {8, 0};    // it has been reported, and the run goes on
constexpr Pair kAlreadyExists       {8, 4};
constexpr Pair kNotFound            {8, 8};
constexpr Pair kProgramNotRun       {8, 10};
constexpr Pair kNotReady            {8, 12};   // of a drive
constexpr Pair kBadPackedFile       {8, 12};   // of a change file
constexpr Pair kUnusableSource      {8, 16};
constexpr Pair kExhausted           {8, 20};   // no memory, or no room on the disk
constexpr Pair kMemoryDestroyed     {8, 22};
constexpr Pair kPathNotFound        {8, 24};
constexpr Pair kAccessConflict      {8, 28};   // of a file
constexpr Pair kWrongProgramType    {8, 28};   // of the runner
constexpr Pair kTargetRefused       {8, 32};
constexpr Pair kProgramRefused      {8, 34};
constexpr Pair kBadTarget           {8, 40};
constexpr Pair kNetworkError        {8, 48};

constexpr Pair kIoFailure           {12, 0};
constexpr Pair kIoWarning           {12, 4};

constexpr Pair kWrongBlock          {16, 0};
constexpr Pair kBadParameter        {16, 4};
constexpr Pair kLimitReached        {16, 8};
constexpr Pair kAccessDenied        {16, 12};
constexpr Pair kRemoteLogFailed     {16, 13};
constexpr Pair kLocalLogFailed      {16, 14};
constexpr Pair kBothLogsFailed      {16, 15};
constexpr Pair kUnmappedError       {16, 20};

constexpr Pair kSevere              {20, 0};   // the run stops
constexpr Pair kSevereNetworkError  {20, 4};
constexpr Pair kSevereConflict      {20, 28};
// clang-format on

// The pair that stands for a DOS or call-layer error; kUnmappedError for one that has none.
Pair QXLCSPER(machine::Error error);

}  // namespace platform
