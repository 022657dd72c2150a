#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRect>

namespace plist {

// Dialog templates are laid out in dialog units: a quarter of the font's
// average character width across, an eighth of its height down. The
// original font, MS Sans Serif 8, gives 6 x 13 pixels at 96 dpi; a
// substitute font gives its own figures, so the layout follows the font.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont &font)
    {
        const QFontMetricsF fm(font);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        m_baseX = (fm.horizontalAdvance(letters) / 26.0 + 1.0) / 2.0;
        m_baseY = fm.height();
    }
    int x(int du) const { return qRound(du * m_baseX / 4.0); }
    int y(int du) const { return qRound(du * m_baseY / 8.0); }
    QRect rect(int left, int top, int width, int height) const
    {
        return QRect(x(left), y(top), x(width), y(height));
    }

private:
    qreal m_baseX = 6;
    qreal m_baseY = 13;
};

// The dialogs' font: MS Sans Serif 8 where it exists, else the closest sans.
inline QFont dialogFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace plist
