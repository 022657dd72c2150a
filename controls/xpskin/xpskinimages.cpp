#include "xpskinimages.h"

#include <QHash>

namespace xpskin {

QString stateWord(SkinWord s)
{
    switch (s) {
    case SkinWord::Normal: return QStringLiteral("NORMAL");
    case SkinWord::Over: return QStringLiteral("OVER");
    case SkinWord::Focus: return QStringLiteral("FOCUS");
    case SkinWord::Down: return QStringLiteral("DOWN");
    }
    return QString();
}

QString pieceWord(Piece p)
{
    switch (p) {
    case Piece::LTC: return QStringLiteral("LTC");
    case Piece::TOP: return QStringLiteral("TOP");
    case Piece::RTC: return QStringLiteral("RTC");
    case Piece::LEFT: return QStringLiteral("LEFT");
    case Piece::RIGHT: return QStringLiteral("RIGHT");
    case Piece::RBC: return QStringLiteral("RBC");
    case Piece::LBC: return QStringLiteral("LBC");
    case Piece::BOTTOM: return QStringLiteral("BOTTOM");
    case Piece::CENTER: return QStringLiteral("CENTER");
    }
    return QString();
}

bool parseStateWord(const QString &word, SkinWord *out)
{
    for (SkinWord s : kSkinWords) {
        if (word == stateWord(s)) {
            *out = s;
            return true;
        }
    }
    return false;
}

QString resourceName(const QString &state, Piece p, qint32 scheme)
{
    if (scheme != 0)
        return state + pieceWord(p);
    // The warm set was stored with "BUTTOM" for three of its bottom edges.
    // Those are the names in the resource table, so they are looked up as
    // they stand; only the pressed look was stored with the right spelling.
    if (p == Piece::BOTTOM && state != QLatin1String("DOWN"))
        return state + QStringLiteral("BUTTOMN");
    return state + pieceWord(p) + QLatin1Char('N');
}

QImage loadBitmap(const QString &name, QString *error)
{
    static QHash<QString, QImage> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QImage img(QStringLiteral(":/xpskin/") + name, "BMP");
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("skin bitmap \"%1\" not found").arg(name);
        return img;
    }
    cache.insert(name, img);
    return img;
}

QImage paletteIcon()
{
    return loadBitmap(QString::number(kPaletteIconId));
}

} // namespace xpskin
