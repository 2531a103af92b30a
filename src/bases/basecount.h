#pragma once
// How many bases the program keeps: base numbers run from 1 to BaseCount.

namespace bases {

constexpr int BaseCount = 7;

constexpr bool isBaseNumber(int n)
{
    return n >= 1 && n <= BaseCount;
}

} // namespace bases
