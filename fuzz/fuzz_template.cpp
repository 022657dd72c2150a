#include "report/templatefile.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

// "CoverLabel.fr3" is edited in the designer and copied between shops by
// hand. Any file must be read or refused with "line N: ...", never crash;
// a template that was read must write out and read back as the same report,
// or the designer would save a label the printer then prints differently.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto report = shop::report::readTemplate(xml, &error);
    if (!report) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    QString again;
    const auto reread = shop::report::readTemplate(shop::report::writeTemplate(*report), &again);
    if (!reread || !(*reread == *report))
        std::abort();
    return 0;
}
