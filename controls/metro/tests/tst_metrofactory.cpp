// The library as a host sees it: loaded by path, classes found and created
// by ProgID or class id, driven only through Qt's meta-object system.
#include "shared/shopcontrolabi.h"

#include "shared/registry.h"

#include <QFileInfo>
#include <QLibrary>
#include <QMetaMethod>
#include <QWidget>
#include <QtTest>
#include <memory>

// Each slot uses the library only through the entry points that initTestCase resolves.
class TestMetroFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsItsClass();
    void createsByName_data();
    void createsByName();
    void hostDrivesButtonByNames();
    void hostKeepsSettingsAsText();
    void registersInUserRegistry();

private:
    // Stays loaded for the whole run, because the function pointers below point into it.
    QLibrary m_lib;
    // These stay null until initTestCase resolves them. initTestCase fails if any is still null,
    // so the later slots call them without checking.
    ShopControlClassesFn m_classes = nullptr;
    ShopCreateControlFn m_create = nullptr;
    ShopRegisterServerFn m_register = nullptr;
    ShopUnregisterServerFn m_unregister = nullptr;
};

void TestMetroFactory::initTestCase()
{
    // The build directory comes from SHOP_BINARY_DIR, so the test must run with that variable
    // pointing at the build tree.
    m_lib.setFileName(qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/bin/libmetrobtn.so"));
    // QVERIFY2 puts the loader's error text into the failure message. A failure in initTestCase
    // makes QtTest skip every other slot.
    QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
    // Kept local: it is only needed for the ABI check at the end.
    auto version = reinterpret_cast<ShopControlAbiVersionFn>(m_lib.resolve("shopControlAbiVersion"));
    m_classes = reinterpret_cast<ShopControlClassesFn>(m_lib.resolve("shopControlClasses"));
    m_create = reinterpret_cast<ShopCreateControlFn>(m_lib.resolve("shopCreateControl"));
    m_register = reinterpret_cast<ShopRegisterServerFn>(m_lib.resolve("shopRegisterServer"));
    m_unregister = reinterpret_cast<ShopUnregisterServerFn>(m_lib.resolve("shopUnregisterServer"));
    QVERIFY(version && m_classes && m_create && m_register && m_unregister);
    // Compares the loaded library's ABI version with the header this test was compiled against, so
    // a stale library fails here rather than in a later call.
    QCOMPARE(version(), SHOP_CONTROL_ABI_VERSION);
}

// The library must export exactly one class, whose four identifiers are the ones the creation and
// registration tests rely on.
void TestMetroFactory::listsItsClass()
{
    int count = 0;
    // m_classes writes the entry count through the pointer and returns the array. classes[0] is
    // read only after the count check passes, because a failing QCOMPARE returns from the
    // function.
    const ShopControlClass *classes = m_classes(&count);
    QCOMPARE(count, 1);
    QCOMPARE(QByteArray(classes[0].progId), QByteArray("TyMetroButtons.btnMetroStyle"));
    QCOMPARE(QByteArray(classes[0].classId), QByteArray("{87D710CD-E17B-49BA-8335-9CD255B4DDCE}"));
    QCOMPARE(QByteArray(classes[0].className), QByteArray("btnMetroStyle"));
    QCOMPARE(QByteArray(classes[0].typeLibrary), QByteArray("TyMetroButtons"));
}

// The rows check that ProgID lookup ignores case and that a class id matches with or without
// braces and in either case. They also check that an interface id, another ProgID and an empty
// name create nothing.
void TestMetroFactory::createsByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("creates");
    QTest::newRow("ProgID") << QByteArray("TyMetroButtons.btnMetroStyle") << true;
    QTest::newRow("ProgID, other case") << QByteArray("tymetrobuttons.BTNMETROSTYLE") << true;
    QTest::newRow("class id") << QByteArray("{87D710CD-E17B-49BA-8335-9CD255B4DDCE}") << true;
    QTest::newRow("class id, lower case, no braces") << QByteArray("87d710cd-e17b-49ba-8335-9cd255b4ddce") << true;
    QTest::newRow("interface id is not a class") << QByteArray("{29292D04-9B2F-428C-933F-38EA7549B61E}") << false;
    QTest::newRow("other ProgID") << QByteArray("TyMetroButtons.Other") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestMetroFactory::createsByName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, creates);
    // The parent lives on the stack, so the created child is deleted with it when the function
    // returns, and w needs no delete.
    QWidget parent;
    QWidget *w = m_create(name.constData(), &parent);
    QCOMPARE(w != nullptr, creates);
    if (w) {
        QCOMPARE(w->parentWidget(), &parent);
        QCOMPARE(QByteArray(w->metaObject()->className()), QByteArray("btnMetroStyle"));
        // A host finds the ProgID by name in the class info, so the key "ProgID" must exist on the
        // meta-object.
        QCOMPARE(QByteArray(w->metaObject()->classInfo(w->metaObject()->indexOfClassInfo("ProgID")).value()),
                 QByteArray("TyMetroButtons.btnMetroStyle"));
    }
    // A null name must give null without crashing; this is checked once in every row.
    QVERIFY(!m_create(nullptr, &parent));
}

void TestMetroFactory::hostDrivesButtonByNames()
{
    // With a null parent the unique_ptr owns the widget and deletes it at the end of the test.
    std::unique_ptr<QWidget> w(m_create("TyMetroButtons.btnMetroStyle", nullptr));
    QVERIFY(w);
    // Shown so that the synthetic mouse click below reaches a visible widget.
    w->show();
    // setProperty returns true only for a declared property; for an unknown name it adds a dynamic
    // property and returns false. Each QVERIFY therefore checks that the name exists.
    QVERIFY(w->setProperty("Caption", QStringLiteral("OK")));
    QVERIFY(w->setProperty("BackColorUp", quint32(192)));
    QVERIFY(w->setProperty("Selected", true));
    QCOMPARE(w->property("Caption").toString(), QStringLiteral("OK"));
    QCOMPARE(w->property("Selected").toBool(), true);

    // Events by their signatures, the way a host without the header hears them.
    QVERIFY(w->metaObject()->indexOfSignal("MouseDown(qint16*,qint16*,float*,float*)") >= 0);
    QVERIFY(w->metaObject()->indexOfSignal("KeyPress(qint16*)") >= 0);
    // The string-based SIGNAL form is resolved by signature at run time, just as a host without
    // the header connects.
    QSignalSpy clicks(w.get(), SIGNAL(Click()));
    QSignalSpy reports(w.get(), SIGNAL(propertyChanged(QString)));
    // A left click at (3, 3), inside the widget, with no modifiers, must emit Click exactly once.
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(clicks.count(), 1);
    // The interval is given as text. The first propertyChanged report must carry the name
    // "tMoveInterval", which is not the name that was set.
    QVERIFY(w->setProperty("TimerMoveInterval", QStringLiteral("50")));
    // If no report arrived, value(0) yields an empty entry and the comparison fails, instead of
    // indexing out of range.
    QCOMPARE(reports.value(0).value(0).toString(), QStringLiteral("tMoveInterval"));

    // The button brings the Persian substitute for the forms' "Tahoma".
    QVERIFY(QFont::substitutes(QStringLiteral("Tahoma")).join(QLatin1Char(',')).contains(QLatin1String("Vazirmatn"), Qt::CaseInsensitive));

    // invokeMethod returns false when no argument-less invokable of that name exists, so this
    // checks that both members are reachable by name.
    QVERIFY(QMetaObject::invokeMethod(w.get(), "SetBorder"));
    QVERIFY(QMetaObject::invokeMethod(w.get(), "SetEna"));
}

// Text written by one button's saveSettings is loaded into a fresh button, and both properties
// must survive. Two bad inputs then check the error texts.
void TestMetroFactory::hostKeepsSettingsAsText()
{
    std::unique_ptr<QWidget> a(m_create("TyMetroButtons.btnMetroStyle", nullptr));
    a->setProperty("Caption", QStringLiteral("Save me"));
    a->setProperty("ImageAlignment", 2);
    QString text;
    // The saved text uses one "name = type value" line per setting, as the Caption check shows.
    QVERIFY(QMetaObject::invokeMethod(a.get(), "saveSettings", Q_RETURN_ARG(QString, text)));
    QVERIFY(text.contains(QLatin1String("Caption = string \"Save me\"")));

    std::unique_ptr<QWidget> b(m_create("TyMetroButtons.btnMetroStyle", nullptr));
    // Preset to a non-empty value, so the empty result below proves loadSettings really returned
    // an empty error.
    QString error = QStringLiteral("unset");
    QVERIFY(QMetaObject::invokeMethod(b.get(), "loadSettings", Q_RETURN_ARG(QString, error), Q_ARG(QString, text)));
    QCOMPARE(error, QString());
    QCOMPARE(b->property("Caption").toString(), QStringLiteral("Save me"));
    QCOMPARE(b->property("ImageAlignment").toInt(), 2);

    // A failing key comes back to the host with its name.
    QVERIFY(QMetaObject::invokeMethod(b.get(), "loadSettings", Q_RETURN_ARG(QString, error),
                                      Q_ARG(QString, QStringLiteral("Alignment = int16 9\n"))));
    // A value the property rejects is reported prefixed by the key's name.
    QCOMPARE(error, QStringLiteral("Alignment: Invalid property value (380)"));
    // A line without "=" is a syntax error, so it is reported by line number instead of by key.
    QVERIFY(QMetaObject::invokeMethod(b.get(), "loadSettings", Q_RETURN_ARG(QString, error),
                                      Q_ARG(QString, QStringLiteral("Alignment int16\n"))));
    QVERIFY(error.startsWith(QLatin1String("line 1")));
}

// Registers into the per-user store and checks that the ProgID and CLSID keys point at each other
// and at the library. It then re-registers with an explicit path and unregisters twice.
void TestMetroFactory::registersInUserRegistry()
{
    shop::RegistryStore store = shop::RegistryStore::user();
    const QString progKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\TyMetroButtons.btnMetroStyle");
    const QString clsKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{87D710CD-E17B-49BA-8335-9CD255B4DDCE}");

    // A null path makes the library record its own location, which the InprocServer32 check below
    // confirms.
    QCOMPARE(m_register(nullptr), SHOP_CONTROL_OK);
    QCOMPARE(store.value(progKey, QStringLiteral("CLSID")).value_or(QString()),
             QStringLiteral("{87D710CD-E17B-49BA-8335-9CD255B4DDCE}"));
    QCOMPARE(store.value(clsKey, QStringLiteral("ProgID")).value_or(QString()), QStringLiteral("TyMetroButtons.btnMetroStyle"));
    QCOMPARE(store.value(clsKey, QStringLiteral("ClassName")).value_or(QString()), QStringLiteral("btnMetroStyle"));
    // Where the library really is, so that a host can load it from there.
    const QString path = store.value(clsKey, QStringLiteral("InprocServer32")).value_or(QString());
    // Canonical paths are compared so that symlinks or relative parts do not make the same file
    // compare unequal.
    QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(m_lib.fileName()).canonicalFilePath());

    // Registering again (an update) and with a given path.
    QCOMPARE(m_register("/opt/shop/lib/libmetrobtn.so"), SHOP_CONTROL_OK);
    // The second registration overwrites InprocServer32 with the given path.
    QCOMPARE(store.value(clsKey, QStringLiteral("InprocServer32")).value_or(QString()), QStringLiteral("/opt/shop/lib/libmetrobtn.so"));

    QCOMPARE(m_unregister(), SHOP_CONTROL_OK);
    // Unregistering removes the keys themselves, not just their values.
    QVERIFY(!store.keyExists(progKey));
    QVERIFY(!store.keyExists(clsKey));
    QCOMPARE(m_unregister(), SHOP_CONTROL_OK); // nothing left to remove
}

// The moc include must follow, because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestMetroFactory)
#include "tst_metrofactory.moc"
