#include "solarcalendar.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

// The date box text comes from the clerk's keyboard. A stepped date must be a
// complete date again, and stepping back undoes stepping forward.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int key : {modCalendar::KeyUp, modCalendar::KeyDown, modCalendar::KeyPageUp, modCalendar::KeyPageDown}) {
        const auto next = modCalendar::steppedText(text, key);
        if (!next)
            continue;
        if (!modCalendar::parseSolarDate(*next))
            std::abort();
        const int back = key == modCalendar::KeyUp ? modCalendar::KeyDown
                       : key == modCalendar::KeyDown ? modCalendar::KeyUp
                       : key == modCalendar::KeyPageUp ? modCalendar::KeyPageDown : modCalendar::KeyPageUp;
        const auto undone = modCalendar::steppedText(*next, back);
        if (undone && *undone != text)
            std::abort();
    }
    return 0;
}
