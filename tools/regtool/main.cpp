// regtool: the shop administrator's view of the per-user registry store.
#include "shared/registry.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fputs(
        "usage: regtool [--file FILE] COMMAND\n"
        "  list [KEY]              keys, or the values of KEY\n"
        "  get KEY NAME            print one value\n"
        "  set KEY NAME DATA       write a value into an existing key\n"
        "  mkkey KEY               create a key (and the keys above it)\n"
        "  delete KEY [NAME]       delete a value, or a key with everything below it\n"
        "KEY is a full path such as HKEY_CURRENT_USER\\Software\\VELTRA5\\System\\Setting.\n"
        "The store is $SHOP_REGISTRY_FILE, else $XDG_CONFIG_HOME/drycleaning/registry.txt.\n",
        stderr);
    return 2;
}

void out(const QString &s) { std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stdout); }

int fail(const QString &s)
{
    std::fputs(("regtool: " + s + QLatin1Char('\n')).toUtf8().constData(), stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString file = shop::RegistryStore::userFilePath();
    if (args.size() >= 2 && args[0] == QLatin1String("--file")) {
        file = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    shop::RegistryStore store(file);
    const QString cmd = args.takeFirst();

    if (cmd == QLatin1String("list") && args.size() <= 1) {
        if (args.isEmpty()) {
            const QStringList keys = store.keys();
            if (!store.lastError().isEmpty())
                return fail(store.lastError());
            for (const QString &k : keys)
                out(k);
            return 0;
        }
        if (!store.keyExists(args[0]))
            return fail(store.lastError().isEmpty() ? QStringLiteral("no such key: ") + args[0] : store.lastError());
        for (const QString &n : store.valueNames(args[0]))
            out(n + QStringLiteral(" = ") + store.value(args[0], n).value_or(QString()));
        return 0;
    }
    if (cmd == QLatin1String("get") && args.size() == 2) {
        const auto v = store.value(args[0], args[1]);
        if (!v)
            return fail(store.lastError().isEmpty() ? QStringLiteral("no such value: ") + args[1] : store.lastError());
        out(*v);
        return 0;
    }
    if (cmd == QLatin1String("set") && args.size() == 3) {
        if (!store.setValue(args[0], args[1], args[2]))
            return fail(store.lastError().isEmpty() ? QStringLiteral("cannot write ") + args[1] : store.lastError()
                        + QStringLiteral(" (create it with: regtool mkkey KEY)"));
        return 0;
    }
    if (cmd == QLatin1String("mkkey") && args.size() == 1) {
        if (!store.createKey(args[0]))
            return fail(store.lastError().isEmpty() ? QStringLiteral("cannot create ") + args[0] : store.lastError());
        return 0;
    }
    if (cmd == QLatin1String("delete") && (args.size() == 1 || args.size() == 2)) {
        const bool ok = args.size() == 2 ? store.deleteValue(args[0], args[1]) : store.deleteKey(args[0]);
        if (!ok)
            return fail(store.lastError().isEmpty() ? QStringLiteral("nothing to delete") : store.lastError());
        return 0;
    }
    return usage();
}
