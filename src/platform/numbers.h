#pragma once
// Number reading and the rounding words every part of the program uses:
// Round (to nearest, halves to even), Trunc, MulDiv (64-bit, halves away from zero).
#include <QString>
#include <cmath>
#include <cstdint>

// The standard integer conversion of a text field: surrounding blanks are
// allowed, anything else that is not a 32-bit decimal (or $hex) integer raises
// KelvaraError "'text' is not a valid integer value".
int32_t StrToInt(const QString& text);

// The same conversion with a fallback instead of an error.
int32_t StrToIntDef(const QString& text, int32_t fallback);

// Round to the nearest integer, halves to the even neighbour.
inline int64_t Round(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// MulDiv(x, y, z) = x * y / z on a 64-bit intermediate, rounded to the nearest
// with halves away from zero; z = 0 gives -1 as the system routine does.
int32_t MulDiv(int32_t x, int32_t y, int32_t z);

// Trunc(value × factor), computed on the decimal digits that the value's 15
// significant digits write (as captions and fields show it), so 2.3 × 10 is
// 23 and not the 22 of a binary floating product. 0 when value or factor is
// not above 0 (NaN included); never more than `ceiling`.
int64_t TruncDecimalProduct(double value, int64_t factor, int64_t ceiling);
