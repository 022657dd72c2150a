// regtool: the shop administrator's view of the per-user registry store.
#include "shared/registry.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Exit codes: 0 done, 1 the store refused or failed, 2 bad arguments.
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// Printed to stdout for --help and to stderr after every bad-argument message, so its command list
// must match the commands dispatched in main.
const char kUsage[] =
    "usage: regtool [--file FILE] COMMAND\n"
    "       regtool --help | --version\n"
    "  list [KEY]              keys, or the values of KEY\n"
    "  get KEY NAME            print one value\n"
    "  set KEY NAME DATA       write a value into an existing key\n"
    "  mkkey KEY               create a key (and the keys above it)\n"
    "  delete KEY [NAME]       delete a value, or a key with everything below it\n"
    "KEY is a full path such as HKEY_CURRENT_USER\\Software\\VELTRA5\\System\\Setting.\n"
    "The store is $SHOP_REGISTRY_FILE, else $XDG_CONFIG_HOME/drycleaning/registry.txt.\n"
    "Exit status: 0 done, 1 refused or failed, 2 bad arguments.\n";

// Writes the reason and then the usage text to stderr and returns 2, so callers can simply return
// its result from main.
int badArguments(const QString &why)
{
    std::fputs(("regtool: " + why + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fputs(kUsage, stderr);
    return kBadArguments;
}

// Every line of normal output goes through here: UTF-8 encoded with a newline appended.
void out(const QString &s) { std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stdout); }

int fail(const QString &s)
{
    std::fputs(("regtool: " + s + QLatin1Char('\n')).toUtf8().constData(), stderr);
    return kFailed;
}

// Prefers the store's own error text and uses the fallback only when the store recorded none; for
// example, a missing value with no store error prints "no such value: NAME".
int failOr(const shop::RegistryStore &store, const QString &fallback)
{
    return fail(store.lastError().isEmpty() ? fallback : store.lastError());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --help and --version are only recognized as the sole argument; "--help list" reaches the
    // command dispatch with cmd "--help" and ends as an unknown command with exit 2.
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        std::fputs("regtool " SHOP_VERSION "\n", stdout);
        return 0;
    }
    QString file = shop::RegistryStore::userFilePath();
    // --file is only recognized as the first argument and consumes itself and its file name before
    // the command is read.
    if (!args.isEmpty() && args[0] == QLatin1String("--file")) {
        if (args.size() < 2 || args[1].isEmpty())
            return badArguments(QStringLiteral("--file needs a file name"));
        file = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return badArguments(QStringLiteral("no command"));
    // The store is built only once the arguments have passed the checks above.
    shop::RegistryStore store(file);
    const QString cmd = args.takeFirst();

    // Each branch also checks its argument count, so a known command with the wrong number of
    // arguments falls through to the final unknown-command error.
    if (cmd == QLatin1String("list") && args.size() <= 1) {
        if (args.isEmpty()) {
            const QStringList keys = store.keys();
            // An empty key list and a failed read both give no keys; lastError is what tells them
            // apart.
            if (!store.lastError().isEmpty())
                return fail(store.lastError());
            for (const QString &k : keys)
                out(k);
            return 0;
        }
        // Checked first so that a missing key reports "no such key" instead of printing an empty
        // listing.
        if (!store.keyExists(args[0]))
            return failOr(store, QStringLiteral("no such key: ") + args[0]);
        const auto values = store.values(args[0]);
        if (!store.lastError().isEmpty())
            return fail(store.lastError());
        for (const auto &[name, data] : values)
            out(name + QStringLiteral(" = ") + data);
        return 0;
    }
    if (cmd == QLatin1String("get") && args.size() == 2) {
        const auto v = store.value(args[0], args[1]);
        if (!v)
            return failOr(store, QStringLiteral("no such value: ") + args[1]);
        out(*v);
        return 0;
    }
    if (cmd == QLatin1String("set") && args.size() == 3) {
        if (store.setValue(args[0], args[1], args[2]))
            return 0;
        // Saved before the keyExists probe below, which could overwrite lastError.
        const QString why = store.lastError();
        // The mkkey hint is added only when the key is absent and the probe itself recorded no
        // error.
        if (!store.keyExists(args[0]) && store.lastError().isEmpty())
            return fail(why + QStringLiteral(" (create it with: regtool mkkey KEY)"));
        return fail(why.isEmpty() ? QStringLiteral("cannot write ") + args[1] : why);
    }
    if (cmd == QLatin1String("mkkey") && args.size() == 1) {
        if (!store.createKey(args[0]))
            return failOr(store, QStringLiteral("cannot create ") + args[0]);
        return 0;
    }
    if (cmd == QLatin1String("delete") && (args.size() == 1 || args.size() == 2)) {
        // With two arguments one value is deleted; with one argument the whole key and everything
        // below it goes.
        const bool ok = args.size() == 2 ? store.deleteValue(args[0], args[1]) : store.deleteKey(args[0]);
        if (!ok)
            return failOr(store, QStringLiteral("nothing to delete"));
        return 0;
    }
    return badArguments(QStringLiteral("unknown command or wrong number of arguments: ") + cmd);
}
