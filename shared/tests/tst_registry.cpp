/*
 * Exercises the registry emulation that keeps keys and values in a text file. Each test installs a
 * fresh file of its own as the global store in init, so RegistryStore objects and the free
 * functions (RegReadValue, RegWriteValue, GetRegSetting, SaveRegSetting) are checked against the
 * same bytes. The tests cover name parsing, reading rules, refusal of names that cannot be
 * written, byte-exact keeping of lines a write does not touch, file mode and owner, and locking.
 * The same executable doubles as a helper: main starts it with --hammer or --hold-lock, so two
 * real processes can share one store and one can die holding the lock.
 */
#include "shared/registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

using namespace shop;
using namespace shop::registry;

class TestRegistry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rootKeys_data();
    void rootKeys();
    void splitPath_data();
    void splitPath();
    void readValue_data();
    void readValue();
    void incorrectFormat_data();
    void incorrectFormat();
    void saveNeverCreatesKey();
    void saveAndGetSetting();
    void storeSurvivesOddTextAndIsAtomic();
    void malformedFileReadsAsZero();
    void oddNamesRoundTrip_data();
    void oddNamesRoundTrip();
    void refusedNames_data();
    void refusedNames();
    void untouchedLinesKept_data();
    void untouchedLinesKept();
    void ownerAndModeKept();
    void concurrentWritersLoseNothing();
    void killedWriterDoesNotBlock();
    void readLargeStore();

private:
    // Lives as long as the test object, so every row's file sits in this one directory; tests that
    // count files in it rely on each row having its own name.
    QTemporaryDir m_dir;
    // Path of the current row's store, set anew by init.
    QString m_file;
    // Messages the format-error handler received during the current test, checked for count and
    // text.
    QStringList m_messages;
};

static const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\VELTRA5\\System\\Setting");

void TestRegistry::init()
{
    // The data tag goes into the name, with spaces made underscores, so each row starts on its own
    // file; a test without data gets reg-.txt.
    m_file = m_dir.filePath(QStringLiteral("reg-%1.txt").arg(QTest::currentDataTag()).replace(' ', '_'));
    // Each row starts with no file at all, which incorrectFormat relies on when it checks that no
    // file appears.
    QFile::remove(m_file);
    setStore(RegistryStore(m_file));
    m_messages.clear();
    // Collects messages instead of showing them so tests can count them; the lambda captures this,
    // which is why cleanup clears the handler.
    setFormatErrorHandler([this](const QString &m) { m_messages << m; });
}

void TestRegistry::cleanup()
{
    // Uninstalls the store and the handler so nothing from one test reaches the next.
    setStore(std::nullopt);
    setFormatErrorHandler({});
}

void TestRegistry::rootKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("root");
    QTest::newRow("classes") << "HKEY_CLASSES_ROOT" << int(RootKey::ClassesRoot);
    QTest::newRow("user") << "HKEY_CURRENT_USER" << int(RootKey::CurrentUser);
    QTest::newRow("machine") << "HKEY_LOCAL_MACHINE" << int(RootKey::LocalMachine);
    QTest::newRow("users") << "HKEY_USERS" << int(RootKey::Users);
    QTest::newRow("perf") << "HKEY_PERFORMANCE_DATA" << int(RootKey::PerformanceData);
    QTest::newRow("config") << "HKEY_CURRENT_CONFIG" << int(RootKey::CurrentConfig);
    QTest::newRow("dyn") << "HKEY_DYN_DATA" << int(RootKey::DynData);
    // Only the full upper-case names map to a root; an abbreviation, other case or empty text
    // gives None, unlike key paths, which saveAndGetSetting finds in any case.
    QTest::newRow("abbreviation") << "HKCU" << int(RootKey::None);
    QTest::newRow("lower case") << "hkey_current_user" << int(RootKey::None);
    QTest::newRow("empty") << "" << int(RootKey::None);
}

void TestRegistry::rootKeys()
{
    QFETCH(QString, name);
    QFETCH(int, root);
    QCOMPARE(int(RootKeyFromName(name)), root);
}

void TestRegistry::splitPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("sub");
    QTest::newRow("normal") << kKey << "HKEY_CURRENT_USER" << "Software\\VELTRA5\\System\\Setting";
    // Without any backslash the whole text is the root and the subkey is empty.
    QTest::newRow("no backslash") << "HKEY_USERS" << "HKEY_USERS" << "";
    // Only the first backslash splits: A\B\C gives root A and subkey B\C unchanged.
    QTest::newRow("first backslash only") << "A\\B\\C" << "A" << "B\\C";
}

void TestRegistry::splitPath()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(QString, sub);
    const auto parts = SplitRegPath(path);
    QCOMPARE(parts.first, root);
    QCOMPARE(parts.second, sub);
}

void TestRegistry::readValue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("plain") << "1" << "1";
    // Stored text is read back with blanks trimmed from both ends.
    QTest::newRow("trailing blanks") << " 1 " << "1";
    // An empty or all-blank value reads as 0, the same answer a missing value gives, so callers
    // cannot tell them apart.
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("blanks only") << "   " << "0";
    // Reading stops at the first NUL even though the store keeps the whole text, as
    // storeSurvivesOddTextAndIsAtomic shows.
    QTest::newRow("cut at NUL") << QString("ab") + QChar(0) + "cd" << "ab";
    QTest::newRow("persian") << QString::fromUtf8("سرور") << QString::fromUtf8("سرور");
    // 255 characters is the longest value that reads back; one more and the read gives 0 rather
    // than a cut value.
    QTest::newRow("255 characters") << QString(255, 'x') << QString(255, 'x');
    QTest::newRow("256 characters cannot be read") << QString(256, 'x') << "0";
}

void TestRegistry::readValue()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    RegistryStore store(m_file);
    QVERIFY(store.createKey(kKey));
    QVERIFY(store.setValue(kKey, "Barcode", stored));
    QCOMPARE(RegReadValue(kKey, "Barcode"), read);
    // GetRegSetting builds kKey from the shop and section names; asking for barcode in lower case
    // still finds Barcode.
    QCOMPARE(GetRegSetting("VELTRA5", "barcode", "Setting"), read);
    QCOMPARE(RegReadValue(kKey, "Missing"), QStringLiteral("0"));
    QCOMPARE(GetRegSetting("NoSuchShop", "Barcode", "Setting"), QStringLiteral("0"));
    // Ordinary reads and missing values never reach the format-error handler.
    QVERIFY(m_messages.isEmpty());
}

void TestRegistry::incorrectFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("message");
    // A path not starting with HKEY_ or ending in a backslash is a format error; an unknown HKEY_
    // root also fails, but without a message.
    QTest::newRow("not HKEY_") << "Software\\VELTRA5" << true;
    QTest::newRow("ends with backslash") << kKey + "\\" << true;
    QTest::newRow("unknown root") << "HKEY_NOWHERE\\Software" << false;
}

void TestRegistry::incorrectFormat()
{
    QFETCH(QString, path);
    QFETCH(bool, message);
    QCOMPARE(RegReadValue(path, "x"), QStringLiteral("0"));
    QVERIFY(!RegWriteValue(path, "x", "1"));
    if (message) {
        // Two messages: one for the failed read and one for the failed write.
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages.first(), QStringLiteral("Incorrect Format:\n\n") + path);
    } else {
        QVERIFY(m_messages.isEmpty());
    }
    // Neither the read nor the refused write creates the store file.
    QVERIFY(!QFile::exists(m_file));
}

void TestRegistry::saveNeverCreatesKey()
{
    // Saving into a key that does not exist fails and leaves it absent; only createKey makes keys.
    QVERIFY(!SaveRegSetting("NoSuchShop", "Barcode", "1", "Setting"));
    QVERIFY(!RegistryStore(m_file).keyExists(settingKeyPath("NoSuchShop", "Setting")));
    QCOMPARE(GetRegSetting("NoSuchShop", "Barcode", "Setting"), QStringLiteral("0"));
}

void TestRegistry::saveAndGetSetting()
{
    RegistryStore store(m_file);
    QVERIFY(store.createKey(settingKeyPath("Shop", "Setting")));
    QVERIFY(store.keyExists("hkey_current_user\\software\\shop"));  // parents exist, case ignored
    QVERIFY(SaveRegSetting("Shop", "Barcode", "1", "Setting"));
    QCOMPARE(GetRegSetting("Shop", "Barcode", "Setting"), QStringLiteral("1"));
    // Writing again replaces the value rather than adding a second one, so valueNames below still
    // lists one name.
    QVERIFY(SaveRegSetting("Shop", "Barcode", "0", "Setting"));
    QCOMPARE(store.value(settingKeyPath("Shop", "Setting"), "Barcode").value(), QStringLiteral("0"));
    // Key lookup ignores case in both the shop name and the section.
    QCOMPARE(store.valueNames(settingKeyPath("SHOP", "setting")), QStringList{"Barcode"});
}

void TestRegistry::storeSurvivesOddTextAndIsAtomic()
{
    RegistryStore store(m_file);
    // Brackets and quotes in a key name must not be taken for the file's own syntax.
    const QString key = "HKEY_CURRENT_USER\\Software\\Odd [key] \"name\"";
    QVERIFY(store.createKey(key));
    // A lone surrogate too: text from a scanner or a broken paste.
    const QString odd = QString::fromUtf8("a\"b\\c\nd\re\tf ") + QChar(0) + QString::fromUtf8(" كيك ۱۲ ")
        + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC01);
    QVERIFY(store.setValue(key, "we\"ird=name", odd));
    // A second store object on the same file must give the value back exactly, NUL and lone
    // surrogates included, and the value name matches in any case.
    RegistryStore again(m_file);
    QCOMPARE(again.value(key, "WE\"IRD=NAME").value(), odd);
    // No temporary files are left next to the store.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(QFileInfo(m_file).fileName()).size(), 1);
}

void TestRegistry::malformedFileReadsAsZero()
{
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\"orphan\"=\"1\"\n[broken\n");
    f.close();
    RegistryStore store(m_file);
    // The whole file is rejected, so keys read as missing, and the reason names the first bad
    // line.
    QVERIFY(!store.keyExists(kKey));
    QVERIFY(store.lastError().contains("line 1"));
    QCOMPARE(RegReadValue(kKey, "Barcode"), QStringLiteral("0"));
    // A damaged file is not overwritten by a write either.
    QVERIFY(!store.createKey(kKey));
    // f was closed above; reopening it read-only checks that the bytes are unchanged.
    f.open(QIODevice::ReadOnly);
    QCOMPARE(f.readAll(), QByteArray("\"orphan\"=\"1\"\n[broken\n"));
}

namespace {
// Returns a marker on failure so an unreadable file can never compare equal to an expected empty
// file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// True only when the file opened and every byte was written.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Child modes of this executable, so two real processes share one store.
int hammer(const QString &file, const QString &prefix, int count)
{
    // Runs in a child process: writes count values named prefix0, prefix1 and so on, each holding
    // its index, and at the first failure exits 1 with the store's reason on stderr, which the
    // parent sees as a nonzero exit code.
    RegistryStore store(file);
    for (int i = 0; i < count; ++i) {
        if (!store.setValue(kKey, prefix + QString::number(i), QString::number(i))) {
            std::fprintf(stderr, "%s\n", qPrintable(store.lastError()));
            return 1;
        }
    }
    return 0;
}

int holdLock(const QString &file)
{
    // Takes the lock on the store's path plus .lock, the file concurrentWritersLoseNothing expects
    // to be gone afterwards.
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.lock())
        return 1;
    std::puts("locked");
    // Flushed at once because stdout to a pipe is buffered and the parent waits for this line.
    std::fflush(stdout);
    // Sixty seconds leaves the parent ample time to kill the child while it still holds the lock.
    QThread::sleep(60);
    return 0;
}
} // namespace

void TestRegistry::oddNamesRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    // Quotes and brackets inside names must not break the file's own [key] and "name"= syntax.
    QTest::newRow("brackets and quotes") << "HKEY_CURRENT_USER\\[x]\\]\\\"q\"" << "\"=\"";
    // Blanks at the ends of each part are kept: keys() must list the key exactly as given.
    QTest::newRow("blanks at the ends of parts") << " HKEY_CURRENT_USER \\ Software \\x " << "  padded  ";
    QTest::newRow("comment marks") << "HKEY_CURRENT_USER\\;not\\#a comment" << ";#";
    QTest::newRow("persian and emoji") << QString::fromUtf8("HKEY_CURRENT_USER\\فروشگاه\\🧺") << QString::fromUtf8("بارکد 🧾");
    // An empty value name is allowed and reads back as one entry.
    QTest::newRow("empty value name") << kKey << "";
}

// Whatever a name the store accepts, it reads back the same.
void TestRegistry::oddNamesRoundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    RegistryStore store(m_file);
    QVERIFY2(store.createKey(key), qPrintable(store.lastError()));
    QVERIFY2(store.setValue(key, name, "v"), qPrintable(store.lastError()));
    RegistryStore again(m_file);
    // Exact comparison: keys() must give the key back in the spelling it was created with.
    QVERIFY(again.keys().contains(key));
    QCOMPARE(again.valueNames(key), QStringList{name});
    QCOMPARE(again.value(key, name), std::optional<QString>(QStringLiteral("v")));
}

void TestRegistry::refusedNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    // A key line with a line break let a second [key] into the file, or
    // broke every later read.
    QTest::newRow("key with LF") << kKey + "\n[HKEY_CURRENT_USER\\evil]" << "" << "line break";
    // A CR, and below it the Unicode line separator, count as line breaks too.
    QTest::newRow("key with CR") << kKey + "\r" + "x" << "" << "line break";
    QTest::newRow("key with line separator") << kKey + QChar(0x2028) << "" << "line break";
    QTest::newRow("key with NUL") << kKey + QChar(0) + "x" << "" << "NUL";
    QTest::newRow("key with tab") << kKey + "\tx" << "" << "control character U+0009";
    QTest::newRow("key with lone surrogate") << kKey + QChar(0xDC00) << "" << "surrogate";
    // Backslashes alone leave no part, which is reported as empty.
    QTest::newRow("key of backslashes only") << "\\\\" << "" << "empty";
    QTest::newRow("value name with LF") << kKey << "Bar\ncode" << "line break";
    QTest::newRow("value name with NUL") << kKey << QString("Bar") + QChar(0) << "NUL";
    // DEL is refused like a C0 control; the reason gives its code point in lower-case hex.
    QTest::newRow("value name with DEL") << kKey << QString("Bar") + QChar(0x7F) << "control character U+007f";
    QTest::newRow("value name with lone surrogate") << kKey << QString(QChar(0xD83E)) << "surrogate";
}

// Refused with the reason, and the store is left exactly as it was.
void TestRegistry::refusedNames()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, why);
    RegistryStore store(m_file);
    QVERIFY(store.createKey(kKey));
    QVERIFY(store.setValue(kKey, "Barcode", "1"));
    const QByteArray before = readAll(m_file);
    // Rows without a value name test a bad key through createKey; the others test a bad value name
    // through both setValue and the free RegWriteValue.
    if (name.isEmpty()) {
        QVERIFY(!store.createKey(key));
    } else {
        QVERIFY(!store.setValue(key, name, "1"));
        QVERIFY(!RegWriteValue(key, name, "1"));
    }
    QVERIFY2(store.lastError().contains(why), qPrintable(store.lastError()));
    QVERIFY2(!store.lastError().contains(QLatin1Char('\n')), "the message itself is one line");
    // A refused write leaves the file byte for byte as it was, and the earlier value still reads.
    QCOMPARE(readAll(m_file), before);
    QCOMPARE(RegReadValue(kKey, "Barcode"), QStringLiteral("1"));
}

void TestRegistry::untouchedLinesKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Each: the file, and the file after writing "New"="1" into key K.
    QTest::newRow("Latin-1 value") << QByteArray("[K]\n\"Name\"=\"caf\xe9\"\n\n")
                                   << QByteArray("[K]\n\"Name\"=\"caf\xe9\"\n\"New\"=\"1\"\n\n");
    // Bytes that are not UTF-8, in another key's name and its values, are copied through
    // unchanged.
    QTest::newRow("Latin-1 key name elsewhere") << QByteArray("[K\\caf\xe9]\n\"A\"=\"\xff\xfe\"\n[K]\n")
                                                << QByteArray("[K\\caf\xe9]\n\"A\"=\"\xff\xfe\"\n[K]\n\"New\"=\"1\"\n");
    // CRLF lines and comment lines stay as they were; the new value goes after K's last value,
    // before the trailing comment, ending in a plain LF.
    QTest::newRow("comments and CRLF") << QByteArray("; set by the installer\r\n[K]\r\n\"A\"=\"1\"\r\n# end\n")
                                       << QByteArray("; set by the installer\r\n[K]\r\n\"A\"=\"1\"\r\n\"New\"=\"1\"\n# end\n");
    // A missing final newline is added before the new line is appended.
    QTest::newRow("no newline at the end") << QByteArray("[K]\n\"A\"=\"x\"")
                                           << QByteArray("[K]\n\"A\"=\"x\"\n\"New\"=\"1\"\n");
    // [k] and "new" match K and New in any case, so the existing line is rewritten in place,
    // keeping its stored spelling new, and nothing is appended.
    QTest::newRow("only the written line changes") << QByteArray("[k]\n\"new\"=\"0\"\n\"B\"=\"\x80\"\n")
                                                   << QByteArray("[k]\n\"new\"=\"1\"\n\"B\"=\"\x80\"\n");
}

void TestRegistry::untouchedLinesKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QVERIFY(writeAll(m_file, before));
    RegistryStore store(m_file);
    // K is not an HKEY_ path, which the free functions refuse, so the store is used directly.
    QVERIFY2(store.setValue("K", "New", "1"), qPrintable(store.lastError()));
    QCOMPARE(readAll(m_file), after);
}

// root changing a clerk's setting must leave the clerk able to read it.
void TestRegistry::ownerAndModeKept()
{
    RegistryStore store(m_file);
    QVERIFY(store.createKey(kKey));
    const QByteArray path = QFile::encodeName(m_file);
    // An unusual mode, so that a file written back with default permissions would show up.
    QCOMPARE(::chmod(path.constData(), 0604), 0);
    const bool root = ::geteuid() == 0;
    // Only root can give the file to another owner; those ids are then compared after the write.
    if (root)
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    QVERIFY(store.setValue(kKey, "Barcode", "1"));
    struct stat st {};
    QCOMPARE(::stat(path.constData(), &st), 0);
    // Only the permission bits are compared.
    QCOMPARE(st.st_mode & 07777, mode_t(0604));
    if (!root)
        QSKIP("mode kept; keeping another user's ownership needs root");
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));
}

// Two programs each writing their own values into one key at the same time.
void TestRegistry::concurrentWritersLoseNothing()
{
    RegistryStore store(m_file);
    QVERIFY(store.createKey(kKey));
    constexpr int perProcess = 150;
    QProcess a, b;
    // Both children run this executable in --hammer mode on the same file with different prefixes,
    // so their names never collide; stderr is forwarded so a child's failure reason shows in the
    // test log.
    for (auto [p, prefix] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--hammer"), m_file, QLatin1String(prefix), QString::number(perProcess)});
    }
    for (QProcess *p : {&a, &b}) {
        // Up to two minutes each; a child whose write fails exits 1.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
    }
    // All 150 names from each child must be present; a write that replaced the file without the
    // other child's values would leave fewer.
    QCOMPARE(store.valueNames(kKey).size(), 2 * perProcess);
    QCOMPARE(store.value(kKey, "A149"), std::optional<QString>(QStringLiteral("149")));
    QCOMPARE(store.value(kKey, "B0"), std::optional<QString>(QStringLiteral("0")));
    // The lock file is removed once the writers finish.
    QVERIFY(!QFile::exists(m_file + ".lock"));
}

// A writer killed while it held the lock must not shut the store for good.
void TestRegistry::killedWriterDoesNotBlock()
{
    RegistryStore store(m_file);
    QVERIFY(store.createKey(kKey));
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), m_file});
    // Waits for holdLock's line so that the kill below surely happens while the lock is held.
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAll(), QByteArray("locked\n"));
    QVERIFY(QFile::exists(m_file + ".lock"));
    // The child cannot catch the kill, so its lock file stays behind.
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    // The store must get past the lock file left by a dead process.
    QVERIFY2(store.setValue(kKey, "Barcode", "1"), qPrintable(store.lastError()));
    QCOMPARE(RegReadValue(kKey, "Barcode"), QStringLiteral("1"));
}

// A store of 32,000 keys (it once took 39 s to read).
void TestRegistry::readLargeStore()
{
    constexpr int count = 32000;
    QByteArray text;
    // Each key has one value and a blank line, making 32,000 sections.
    for (int i = 0; i < count; ++i)
        text += "[HKEY_CURRENT_USER\\Software\\Shop" + QByteArray::number(i) + "\\System\\Setting]\n\"Barcode\"=\"1\"\n\n";
    QVERIFY(writeAll(m_file, text));
    RegistryStore store(m_file);
    QStringList keys;
    // QBENCHMARK may run the block several times; keys keeps the last result.
    QBENCHMARK {
        keys = store.keys();
    }
    QCOMPARE(keys.size(), count);
    // The last key written is found through the free lookup too.
    QCOMPARE(GetRegSetting("Shop31999", "Barcode", "Setting"), QStringLiteral("1"));
}

int main(int argc, char **argv)
{
    // Child modes are chosen before any application object exists; argc 5 is the program,
    // --hammer, file, prefix and count.
    if (argc == 5 && qstrcmp(argv[1], "--hammer") == 0) {
        // A core application is enough for the child modes, which need no GUI.
        QCoreApplication app(argc, argv);
        return hammer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication app(argc, argv);
        return holdLock(QString::fromLocal8Bit(argv[2]));
    }
    // Otherwise the tests run under a full QApplication.
    QApplication app(argc, argv);
    TestRegistry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry.moc"
