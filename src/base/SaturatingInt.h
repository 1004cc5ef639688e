#pragma once
// Float-to-integer conversion for values that content or arithmetic may push anywhere:
// a cast of a value outside the int range (or of NaN) is undefined behaviour.

#include <cstdint>

// x truncated toward zero; values past the int32 range give its ends, NaN gives 0. Inside
// the range the same as static_cast<int32_t>.
inline int32_t saturatingInt(double x) {
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  if (!(x == x)) return 0;
  return static_cast<int32_t>(x);
}
