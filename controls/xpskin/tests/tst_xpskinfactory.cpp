// The library as a host sees it: opened by path, classes listed, a button
// created by ProgID or class id, and registered in the per-user registry.
#include "shared/shopcontrolabi.h"
#include "shared/registry.h"

#include <QLibrary>
#include <QTest>
#include <QWidget>

// Loads the built library once in initTestCase and keeps it loaded for every test function after
// it; the factory pointer resolved there is shared by create and nullNameCreatesNothing, so both
// rely on initTestCase having passed.
class TestXPSkinFactory : public QObject
{
    Q_OBJECT

    QLibrary m_lib;
    // Null until initTestCase resolves the exported factory; the later tests call it without
    // checking again.
    ShopCreateControlFn m_create = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // With SHOP_BINARY_DIR unset, the empty prefix leaves the absolute path
        // /bin/libxpskinbtn.so, and a failed load reports QLibrary's reason as the message.
        const QString dir = QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/bin/");
        m_lib.setFileName(dir + QStringLiteral("libxpskinbtn.so"));
        QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
        // resolve yields null for a missing symbol, and the next check turns that into a failure
        // instead of a later crash.
        m_create = reinterpret_cast<ShopCreateControlFn>(m_lib.resolve("shopCreateControl"));
        QVERIFY(m_create);
    }

    void abiAndClassList()
    {
        auto version = reinterpret_cast<ShopControlAbiVersionFn>(m_lib.resolve("shopControlAbiVersion"));
        auto classes = reinterpret_cast<ShopControlClassesFn>(m_lib.resolve("shopControlClasses"));
        QVERIFY(version && classes);
        QCOMPARE(version(), SHOP_CONTROL_ABI_VERSION);
        int n = 0;
        const ShopControlClass *list = classes(&n);
        // QCOMPARE returns from the function on failure, so list[0] is read only after exactly one
        // class has been reported.
        QCOMPARE(n, 1);
        QCOMPARE(QLatin1String(list[0].progId), QLatin1String("xpskinbtn.XPStyleButton"));
        QCOMPARE(QLatin1String(list[0].classId), QLatin1String("{B25DC033-FF2C-40EB-AEC3-C6822D8E1C22}"));
        QCOMPARE(QLatin1String(list[0].className), QLatin1String("XPStyleButton"));
        QCOMPARE(QLatin1String(list[0].typeLibrary), QLatin1String("xpskinbtn"));
    }

    // The lookup accepts the ProgID in any letter case and the class id with or without braces in
    // any case. The type library's id, another library's ProgID, the bare class name and an empty
    // string must all create nothing.
    void create_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("made");
        QTest::newRow("ProgID") << QByteArray("xpskinbtn.XPStyleButton") << true;
        QTest::newRow("ProgID, other case") << QByteArray("XPSKINBTN.xpstylebutton") << true;
        QTest::newRow("class id") << QByteArray("{B25DC033-FF2C-40EB-AEC3-C6822D8E1C22}") << true;
        QTest::newRow("class id, lower case, no braces") << QByteArray("b25dc033-ff2c-40eb-aec3-c6822d8e1c22") << true;
        QTest::newRow("type library id is not a class") << QByteArray("{D2EB21A1-FC9E-4CDB-B87D-F96CB5AA1C30}") << false;
        QTest::newRow("another library's class") << QByteArray("TyMetroButtons.btnMetroStyle") << false;
        QTest::newRow("class name alone") << QByteArray("XPStyleButton") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void create()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, made);
        // Each row gets a fresh form on the stack as parent; the created widget is its child, so
        // it is destroyed with the form when the row ends.
        QWidget form;
        QWidget *w = m_create(name.constData(), &form);
        QCOMPARE(w != nullptr, made);
        if (!w)
            return;
        QCOMPARE(w->parentWidget(), &form);
        QCOMPARE(QLatin1String(w->metaObject()->className()), QLatin1String("XPStyleButton"));
        // Driven through its meta-object only, as a host that never saw the header.
        QCOMPARE(w->property("Caption").toString(), QStringLiteral("XPButton"));
        // setProperty returns true only for a property the class declares, so these checks also
        // prove that Caption and XPBtnStyle are declared properties and not dynamic ones.
        QVERIFY(w->setProperty("Caption", QStringLiteral("&Go")));
        QVERIFY(w->setProperty("XPBtnStyle", 1));
        QCOMPARE(w->property("XPBtnStyle").toInt(), 1);
        // indexOfSignal needs the normalized signature, here written with the pointer arguments.
        QVERIFY(w->metaObject()->indexOfSignal("Click()") >= 0);
        QVERIFY(w->metaObject()->indexOfSignal("MouseMove(qint16*,qint16*,float*,float*)") >= 0);
    }

    void nullNameCreatesNothing()
    {
        // A null name with no parent creates nothing.
        QCOMPARE(m_create(nullptr, nullptr), nullptr);
    }

    void registration()
    {
        auto reg = reinterpret_cast<ShopRegisterServerFn>(m_lib.resolve("shopRegisterServer"));
        auto unreg = reinterpret_cast<ShopUnregisterServerFn>(m_lib.resolve("shopUnregisterServer"));
        QVERIFY(reg && unreg);
        // Registration is called with a null argument and writes per-user entries, which the store
        // reads back below.
        QCOMPARE(reg(nullptr), SHOP_CONTROL_OK);

        const shop::RegistryStore store = shop::RegistryStore::user();
        const QString prog = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\xpskinbtn.XPStyleButton");
        const QString cls = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{B25DC033-FF2C-40EB-AEC3-C6822D8E1C22}");
        // value_or turns a missing value into an empty string, so a missing entry fails the
        // comparison with both strings shown.
        QCOMPARE(store.value(prog, QStringLiteral("CLSID")).value_or(QString()),
                 QStringLiteral("{B25DC033-FF2C-40EB-AEC3-C6822D8E1C22}"));
        QCOMPARE(store.value(cls, QStringLiteral("ProgID")).value_or(QString()), QStringLiteral("xpskinbtn.XPStyleButton"));
        QCOMPARE(store.value(cls, QStringLiteral("ClassName")).value_or(QString()), QStringLiteral("XPStyleButton"));
        // Where the library was loaded from, so a host can find it again.
        const QString path = store.value(cls, QStringLiteral("InprocServer32")).value_or(QString());
        // When the path does not end with the library's file name, the message shows the stored
        // path.
        QVERIFY2(path.endsWith(QLatin1String("libxpskinbtn.so")), qPrintable(path));
        QVERIFY(QFile::exists(path));

        QCOMPARE(unreg(), SHOP_CONTROL_OK);
        // Unregistering removes the whole ProgID and CLSID keys, not only their values.
        QVERIFY(!store.keyExists(prog));
        QVERIFY(!store.keyExists(cls));
        QCOMPARE(unreg(), SHOP_CONTROL_OK);   // already gone is fine
    }
};

QTEST_MAIN(TestXPSkinFactory)
#include "tst_xpskinfactory.moc"
