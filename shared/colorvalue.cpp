/*
 * Turns stored 32-bit colour values into QColors and back. A value with the top bit set is a
 * system colour whose low byte picks a role from the current application palette through
 * systemColor; any other value holds red, green and blue in its low three bytes.
 */
#include "colorvalue.h"

#include <QGuiApplication>
#include <QPalette>

namespace shop {

namespace {
QColor systemColor(quint32 index)
{
    // The palette is read on every call, so system colours follow later palette changes.
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case SysScrollBar: return pal.color(QPalette::Button);
    case SysDesktop: return pal.color(QPalette::Dark);
    case SysActiveCaption: return pal.color(QPalette::Active, QPalette::Highlight);
    case SysInactiveCaption: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case SysMenu: return pal.color(QPalette::Window);
    case SysWindow: return pal.color(QPalette::Base);
    case SysWindowFrame: return pal.color(QPalette::Shadow);
    case SysMenuText: return pal.color(QPalette::WindowText);
    case SysWindowText: return pal.color(QPalette::Text);
    case SysCaptionText: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case SysActiveBorder: return pal.color(QPalette::Window);
    case SysInactiveBorder: return pal.color(QPalette::Window);
    case SysAppWorkspace: return pal.color(QPalette::Mid);
    case SysHighlight: return pal.color(QPalette::Highlight);
    case SysHighlightText: return pal.color(QPalette::HighlightedText);
    case SysButtonFace: return pal.color(QPalette::Button);
    case SysButtonShadow: return pal.color(QPalette::Dark);
    case SysGrayText: return pal.color(QPalette::Disabled, QPalette::Text);
    case SysButtonText: return pal.color(QPalette::ButtonText);
    case SysInactiveCaptionText: return pal.color(QPalette::Inactive, QPalette::HighlightedText);
    case SysButtonHighlight: return pal.color(QPalette::Light);
    case Sys3DDarkShadow: return pal.color(QPalette::Shadow);
    case Sys3DLight: return pal.color(QPalette::Midlight);
    case SysInfoText: return pal.color(QPalette::ToolTipText);
    case SysInfoBackground: return pal.color(QPalette::ToolTipBase);
    default: return QColor(Qt::black);
    }
}
} // namespace

QColor toQColor(ColorValue v)
{
    // Only the low byte is the index, so 0x80000108 resolves like 0x80000008, the window text
    // colour, and an index above 24 falls to black.
    if (isSystemColor(v))
        return systemColor(v & 0xFFu);
    // Red is the lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

ColorValue fromQColor(const QColor &c)
{
    // rgbValue masks each channel to 8 bits, so the result never carries the system flag.
    return rgbValue(c.red(), c.green(), c.blue());
}

} // namespace shop
