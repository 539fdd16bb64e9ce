#pragma once
// Decimal rounding of money amounts.
namespace tds::vb {

// Half away from zero at `decimals` places, computed in decimal: x * 10^decimals
// is taken to its first 15 significant digits (100.49999999999999 -> 100.5)
// before rounding, so 1.005 -> 1.01, 2.5 -> 3, -2.5 -> -3.
double RoundHalfAwayFromZero(double x, int decimals);

// Half to even (banker's rounding, VB Round) at `decimals` places, on the same
// 15-significant-digit decimal reading: 0.125 -> 0.12, 2.5 -> 2, 3.5 -> 4.
double RoundHalfEven(double x, int decimals);

}  // namespace tds::vb
