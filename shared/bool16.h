#pragma once
#include <QtGlobal>

namespace shop {

// Booleans at the controls' interfaces and in their saved settings are
// 16-bit: 0 false, -1 true. Any non-zero value reads as true, as hosts
// written against the original controls expect.
using Bool16 = qint16;
inline constexpr Bool16 kTrue16 = -1;
inline constexpr Bool16 kFalse16 = 0;

constexpr Bool16 toBool16(bool b) { return b ? kTrue16 : kFalse16; }
constexpr bool fromBool16(Bool16 v) { return v != 0; }

} // namespace shop
