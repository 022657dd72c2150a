#include "shared/registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

// The registry file is edited by hand by administrators; any content must be
// read or refused, never crash, and a refused file must not be overwritten.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.txt"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    shop::RegistryStore store(path);
    for (const QString &k : store.keys())
        for (const QString &n : store.valueNames(k))
            (void)store.value(k, n);
    shop::registry::setStore(store);
    shop::registry::setFormatErrorHandler([](const QString &) {});
    (void)shop::registry::GetRegSetting(QStringLiteral("VELTRA5"), QStringLiteral("Barcode"), QStringLiteral("Setting"));
    return 0;
}
