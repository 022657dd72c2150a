#include "shared/propertybag.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

// Whatever a host form file holds, reading it must either fail with a line
// number or give a bag that writes back to text that reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto bag = shop::PropertyBag::fromText(text, &error);
    if (!bag) {
        if (!error.startsWith(QLatin1String("line ")))
            std::abort();
        return 0;
    }
    const auto again = shop::PropertyBag::fromText(bag->toText(), &error);
    if (!again || again->toText() != bag->toText())
        std::abort();
    for (const auto &e : bag->entries()) {
        (void)e.value.toInt32();
        (void)e.value.toString();
        (void)e.value.toImage();
    }
    return 0;
}
