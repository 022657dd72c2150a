#pragma once
#include "xpskinbtn_export.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

/// The skin bitmaps of the XP-style button: their names and where they come
/// from. The bitmaps are compiled into the library as resources under
/// ":/xpskin/<name>" and looked up by name, so a host never needs a skin
/// folder on disk.
namespace xpskin {

/// The four looks a button can show, in the order of their stored values.
enum class SkinWord : qint16 { Normal = 0, Over = 1, Focus = 2, Down = 3 };

/// The nine pieces of one look, in the order they are applied.
enum class Piece { LTC, TOP, RTC, LEFT, RIGHT, RBC, LBC, BOTTOM, CENTER };

inline constexpr int kPieceCount = 9;
inline constexpr Piece kPieces[kPieceCount] = {
    Piece::LTC, Piece::TOP, Piece::RTC, Piece::LEFT, Piece::RIGHT,
    Piece::RBC, Piece::LBC, Piece::BOTTOM, Piece::CENTER,
};
inline constexpr SkinWord kSkinWords[4] = {SkinWord::Normal, SkinWord::Over, SkinWord::Focus, SkinWord::Down};

XPSKINBTN_EXPORT QString stateWord(SkinWord s);          ///< "NORMAL", "OVER", "FOCUS", "DOWN"
XPSKINBTN_EXPORT QString pieceWord(Piece p);             ///< "LTC", "TOP", ... "CENTER"
/// Parses a state word (exact upper case, as the stored names use it).
XPSKINBTN_EXPORT bool parseStateWord(const QString &word, SkinWord *out);

/// The stored resource name of a piece. A scheme value of 0 is the warm
/// XPDefault set (names end in "N"); any other value is the XPSilver set.
XPSKINBTN_EXPORT QString resourceName(const QString &stateWord, Piece p, qint32 scheme);
inline QString resourceName(SkinWord s, Piece p, qint32 scheme) { return resourceName(stateWord(s), p, scheme); }

/// Decodes the bitmap stored under a name. Decoded bitmaps are kept, as the
/// control re-applies the same few dozen pieces on every hover. A name that
/// is not in the set gives a null image and *error says which name.
XPSKINBTN_EXPORT QImage loadBitmap(const QString &name, QString *error = nullptr);

/// Resource number of the 16 x 15 palette icon for designers that list controls.
inline constexpr int kPaletteIconId = 30000;
XPSKINBTN_EXPORT QImage paletteIcon();

} // namespace xpskin
