#include "shared/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QTemporaryDir m_dir;
    QString m_file;
    QStringList m_messages;
};

static const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\VELTRA5\\System\\Setting");

void TestRegistry::init()
{
    m_file = m_dir.filePath(QStringLiteral("reg-%1.txt").arg(QTest::currentDataTag()).replace(' ', '_'));
    QFile::remove(m_file);
    setStore(RegistryStore(m_file));
    m_messages.clear();
    setFormatErrorHandler([this](const QString &m) { m_messages << m; });
}

void TestRegistry::cleanup()
{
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
    QTest::newRow("no backslash") << "HKEY_USERS" << "HKEY_USERS" << "";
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
    QTest::newRow("trailing blanks") << " 1 " << "1";
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("blanks only") << "   " << "0";
    QTest::newRow("cut at NUL") << QString("ab") + QChar(0) + "cd" << "ab";
    QTest::newRow("persian") << QString::fromUtf8("سرور") << QString::fromUtf8("سرور");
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
    QCOMPARE(GetRegSetting("VELTRA5", "barcode", "Setting"), read);
    QCOMPARE(RegReadValue(kKey, "Missing"), QStringLiteral("0"));
    QCOMPARE(GetRegSetting("NoSuchShop", "Barcode", "Setting"), QStringLiteral("0"));
    QVERIFY(m_messages.isEmpty());
}

void TestRegistry::incorrectFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("message");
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
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages.first(), QStringLiteral("Incorrect Format:\n\n") + path);
    } else {
        QVERIFY(m_messages.isEmpty());
    }
    QVERIFY(!QFile::exists(m_file));
}

void TestRegistry::saveNeverCreatesKey()
{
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
    QVERIFY(SaveRegSetting("Shop", "Barcode", "0", "Setting"));
    QCOMPARE(store.value(settingKeyPath("Shop", "Setting"), "Barcode").value(), QStringLiteral("0"));
    QCOMPARE(store.valueNames(settingKeyPath("SHOP", "setting")), QStringList{"Barcode"});
}

void TestRegistry::storeSurvivesOddTextAndIsAtomic()
{
    RegistryStore store(m_file);
    const QString key = "HKEY_CURRENT_USER\\Software\\Odd [key] \"name\"";
    QVERIFY(store.createKey(key));
    const QString odd = QString::fromUtf8("a\"b\\c\nd\re\tf ") + QChar(0) + QString::fromUtf8(" كيك ۱۲");
    QVERIFY(store.setValue(key, "we\"ird=name", odd));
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
    QVERIFY(!store.keyExists(kKey));
    QVERIFY(store.lastError().contains("line 1"));
    QCOMPARE(RegReadValue(kKey, "Barcode"), QStringLiteral("0"));
    // A damaged file is not overwritten by a write either.
    QVERIFY(!store.createKey(kKey));
    f.open(QIODevice::ReadOnly);
    QCOMPARE(f.readAll(), QByteArray("\"orphan\"=\"1\"\n[broken\n"));
}

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
