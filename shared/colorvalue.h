#pragma once
#include <QColor>
#include <QtGlobal>

namespace shop {

// A stored colour is a 32-bit value: 0x00BBGGRR for an RGB colour, or
// 0x80000000 plus a system colour index that follows the desktop palette.
using ColorValue = quint32;

inline constexpr ColorValue kSystemColorFlag = 0x80000000u;

enum SystemColorIndex : quint32 {
    SysScrollBar = 0, SysDesktop = 1, SysActiveCaption = 2, SysInactiveCaption = 3,
    SysMenu = 4, SysWindow = 5, SysWindowFrame = 6, SysMenuText = 7,
    SysWindowText = 8, SysCaptionText = 9, SysActiveBorder = 10, SysInactiveBorder = 11,
    SysAppWorkspace = 12, SysHighlight = 13, SysHighlightText = 14, SysButtonFace = 15,
    SysButtonShadow = 16, SysGrayText = 17, SysButtonText = 18, SysInactiveCaptionText = 19,
    SysButtonHighlight = 20, Sys3DDarkShadow = 21, Sys3DLight = 22, SysInfoText = 23,
    SysInfoBackground = 24,
};

inline constexpr ColorValue kWindowTextColor = kSystemColorFlag | SysWindowText;   // 0x80000008
inline constexpr ColorValue kButtonTextColor = kSystemColorFlag | SysButtonText;   // 0x80000012
inline constexpr ColorValue kButtonFaceColor = kSystemColorFlag | SysButtonFace;   // 0x8000000F

constexpr ColorValue rgbValue(int r, int g, int b)
{
    return ColorValue(r & 0xFF) | (ColorValue(g & 0xFF) << 8) | (ColorValue(b & 0xFF) << 16);
}

constexpr bool isSystemColor(ColorValue v) { return (v & kSystemColorFlag) != 0; }

/// Resolves a colour value to what is painted: system colours through the
/// application palette, RGB values directly. Unknown system indexes give black.
QColor toQColor(ColorValue v);

/// The RGB value of a colour (alpha is dropped).
ColorValue fromQColor(const QColor &c);

} // namespace shop
