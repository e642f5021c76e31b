// The lead bytes of the countries that have any, for a system that knows only its country's code.
#pragma once

#include "dbcs/system.h"

namespace dbcs {

struct Country {
  u16 code;
  Range ranges[2];
};
constexpr Country kCountries[] = {
    {81, {{0x81, 0x9F}, {0xE0, 0xFC}}},  // Japan
    {82, {{0x81, 0xBF}}},                // Korea
    {86, {{0x81, 0xFC}}},                // China
    {88, {{0x81, 0xFC}}},                // Taiwan
};

constexpr Ranges ranges_of_country(u16 code) {
  for (const Country& country : kCountries) {
    if (country.code == code) return {country.ranges[0], country.ranges[1]};
  }
  return {};
}

}  // namespace dbcs
