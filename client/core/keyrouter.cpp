#include "keyrouter.h"

#include "scaninput.h"
#include "solarcalendar.h"

#include <Qt>

namespace station {

namespace {

// Key codes of the date box's stepping keys, as the calendar module knows them.
int stepKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up: return modCalendar::KeyUp;
    case Qt::Key_Down: return modCalendar::KeyDown;
    case Qt::Key_PageUp: return modCalendar::KeyPageUp;
    case Qt::Key_PageDown: return modCalendar::KeyPageDown;
    default: return 0;
    }
}

KeyRoute make(KeyRoute::Action action, const QString &text = {})
{
    KeyRoute r;
    r.action = action;
    r.text = text;
    return r;
}

} // namespace

KeyRoute KeyRouter::route(const KeyPress &key)
{
    const int k = key.key;
    if (k == Qt::Key_F1)
        return make(KeyRoute::FocusNumberBox);
    if (k == Qt::Key_F2)
        return make(KeyRoute::FocusDateBox);

    const bool inNumberBox = key.target == KeyTarget::NumberBox;
    KeyRoute scanned;
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (m_barcode && !inNumberBox && scannerKey(key, &scanned))
            return scanned;
        if (inNumberBox)
            return make(KeyRoute::ShowOrder);
        if (key.target == KeyTarget::DateBox)
            return make(KeyRoute::ShowDateList);
        return make(KeyRoute::FocusNumberBox);
    }
    // Some scanners end a code with Tab; in the number box that is the end of a scan.
    if (k == Qt::Key_Tab && inNumberBox && m_barcode)
        return make(KeyRoute::ShowOrder);
    if (m_barcode && !inNumberBox && scannerKey(key, &scanned))
        return scanned;
    if (key.target == KeyTarget::DateBox) {
        if (const int code = stepKeyCode(k)) {
            KeyRoute r = make(KeyRoute::StepDate);
            r.stepCode = code;
            return r;
        }
    }
    // With the Persian layout on, digit keys type Persian digits; the number,
    // year and date boxes take them as the digits they are.
    if (inNumberBox || key.target == KeyTarget::YearBox || key.target == KeyTarget::DateBox) {
        const QString ascii = normalizeDigits(key.text);
        if (!key.text.isEmpty() && ascii != key.text)
            return make(KeyRoute::RetypeDigit, ascii.left(1));
    }
    return {};
}

bool KeyRouter::scannerKey(const KeyPress &key, KeyRoute *route)
{
    const bool isBox = key.target != KeyTarget::NoBox && key.box;
    if (isScanTerminatorKey(key.key)) {
        const auto code = m_burst.terminator(key.timeMs);
        if (!code || !isBox || key.box != m_burstBox)
            return false;
        // A scan landed in the wrong box: the box gets back what it held and
        // the scan runs from the number box, as if it had been typed there.
        *route = make(KeyRoute::ScanFromBox, *code);
        route->restoreText = m_burstBoxText;
        m_burstBox = nullptr;
        return true;
    }
    const QString &text = key.text;
    if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).isSpace())
        return false;
    if (!isBox) {
        // Lists and buttons take no text: a code typed while one of them has
        // the focus starts in the number box.
        m_burst.reset();
        *route = make(KeyRoute::StartInNumberBox, text);
        return true;
    }
    if (key.box != m_burstBox) {
        m_burst.reset();
        m_burst.character(text.at(0), key.timeMs);
        m_burstBox = key.box;
        m_burstBoxText = key.boxText;
    } else if (m_burst.character(text.at(0), key.timeMs)) {
        m_burstBoxText = key.boxText;
    }
    return false;
}

} // namespace station
