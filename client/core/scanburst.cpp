/*
 * Keeps the current burst's text and the time of its last key; a gap longer than m_maxGap starts
 * the burst afresh.
 */
#include "scanburst.h"

namespace station {

bool ScanBurst::character(QChar c, qint64 t)
{
    const bool fresh = m_last < 0 || t - m_last > m_maxGap;
    if (fresh)
        m_text.clear();
    m_text.append(c);
    m_last = t;
    return fresh;
}

std::optional<QString> ScanBurst::terminator(qint64 t)
{
    std::optional<QString> code;
    if (m_last >= 0 && t - m_last <= m_maxGap && m_text.size() >= m_minLength)
        code = m_text;
    reset();
    return code;
}

} // namespace station
