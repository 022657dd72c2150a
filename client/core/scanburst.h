#pragma once
#include <QString>
#include <optional>

namespace station {

/// Tells a scanner from a clerk by the pace of the keys. A scanner types a
/// whole code within a few milliseconds and ends it with Enter or Tab; a
/// person needs a hundred or more between keys. In barcode mode the window
/// feeds it the keys that land in any box other than the number box, so a
/// code scanned while a note box has the focus goes where it belongs.
class ScanBurst
{
public:
    explicit ScanBurst(qint64 maxGapMs = 35, int minLength = 3)
        : m_maxGap(maxGapMs), m_minLength(minLength) {}

    /// A printable key at time t (ms). True when it begins a new burst
    /// (the caller then remembers what the box held before it).
    bool character(QChar c, qint64 t);
    /// Enter or Tab at time t: the burst's text when it came at a scanner's
    /// pace and is long enough to be a code; nullopt otherwise. Starts over.
    std::optional<QString> terminator(qint64 t);
    void reset() { m_text.clear(); m_last = -1; }
    QString text() const { return m_text; }

private:
    qint64 m_maxGap;
    int m_minLength;
    qint64 m_last = -1;
    QString m_text;
};

} // namespace station
