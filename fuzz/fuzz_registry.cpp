#include "shared/registry.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {
using Snapshot = QMap<std::pair<QString, QString>, QString>;

// Every (key, value name) -> data the store shows, case folded.
Snapshot snapshot(const shop::RegistryStore &store)
{
    Snapshot s;
    for (const QString &k : store.keys())
        for (const auto &[name, data] : store.values(k))
            s.insert({k.toCaseFolded(), name.toCaseFolded()}, data);
    return s;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

// The registry file is edited by hand by administrators; any content must be
// read or refused, never crash, and a refused file must not be overwritten.
// Then a key and a value named by the input are written: a name the store
// refuses must leave the file as it was; a name it takes must read back, and
// every other value must read as before.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.txt"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(input);
    }
    shop::RegistryStore store(path);
    const Snapshot before = snapshot(store);
    const bool readable = store.lastError().isEmpty();
    shop::registry::setStore(store);
    shop::registry::setFormatErrorHandler([](const QString &) {});
    (void)shop::registry::GetRegSetting(QStringLiteral("VELTRA5"), QStringLiteral("Barcode"), QStringLiteral("Setting"));

    // Names from the input's last bytes, as UTF-16 so that broken surrogates
    // and control characters come through as they are.
    const qsizetype tail = qMin<qsizetype>(input.size(), 16) & ~qsizetype(1);
    const QString name(reinterpret_cast<const QChar *>(input.constData() + input.size() - tail), tail / 2);
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\") + name;
    const QByteArray fileBefore = fileBytes(path);
    const bool created = store.createKey(key);
    if (!readable || !created) {
        check(fileBytes(path) == fileBefore);
        return 0;
    }
    check(store.keyExists(key));
    const QByteArray fileAfterKey = fileBytes(path);
    if (!store.setValue(key, name, QStringLiteral("v"))) {
        check(fileBytes(path) == fileAfterKey);
        return 0;
    }
    check(store.value(key, name) == std::optional<QString>(QStringLiteral("v")));
    const Snapshot after = snapshot(store);
    check(store.lastError().isEmpty());
    QString stored = key;
    while (stored.endsWith(QLatin1Char('\\')))
        stored.chop(1);
    const std::pair written{stored.toCaseFolded(), name.toCaseFolded()};
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        check(it.key() == written || (after.contains(it.key()) && after.value(it.key()) == it.value()));
    return 0;
}
