// The three caption button libraries, opened the way a host opens them: by
// file, through the exported factory, driven through the meta-object only.
#include "shared/shopcontrolabi.h"
#include "shared/fonts.h"
#include "shared/propertybag.h"
#include "shared/registry.h"
#include "shared/twips.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLibrary>
#include <QLocale>
#include <QMetaProperty>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

struct Build
{
    // Base name of the shared library; initTestCase opens "lib" + this + ".so" from the test
    // binary's directory, and it is also the key into m_libs and the data-row name.
    const char *library;
    const char *progId;
    // Compared byte for byte with what the library reports; the factory test also strips the
    // braces and lowercases it to check that lookup ignores case and braces.
    const char *classId;
    // Two builds share "capButtonResize" here, so only the ProgID and class id tell them apart.
    const char *className;   // as the shop's forms know it
    // What the created widget's meta-object reports as className(), and what the registration list
    // must give as the class name.
    const char *qtClassName; // the type library is the namespace
    // True where the caption and images follow the button's width when the host resizes it (see
    // resizeFollowing); capButton keeps its parts where they are.
    bool followsResize;
    // True only for the build with the extra properties (Enabled, Selected, FontSize, EnaPicture);
    // tests branch on it to set or check those.
    bool centered;
};

// One row per library; the data-driven tests build one row from each entry through addBuildRows,
// so adding a build here adds it to every such test.
const Build kBuilds[] = {
    {"capButton", "TyCapButton.capButton", "{9E4B748A-81FD-48B4-AEC1-F0D5B84EADBB}", "capButton", "TyCapButton::capButton", false, false},
    {"capButtonResize", "TyCapButtonResize.capButtonResize", "{C1056927-A5C2-487D-A6FE-E0C7C69D3B9A}", "capButtonResize", "TyCapButtonResize::capButtonResize", true, false},
    {"capButtonResizeCenter", "TyCapButtonResizeCenter.capButtonResize", "{F82DC56F-98B4-49D7-85BB-96FBB3EE4DF0}", "capButtonResize", "TyCapButtonResizeCenter::capButtonResize", true, true},
};

/// Writes down every event in the order the button raises it.
class EventLog : public QObject
{
    Q_OBJECT
public:
    // Connects by signal signature strings because the test sees the button only as a QWidget; a
    // signature the button lacks fails at run time with a warning rather than at compile time, and
    // that event then never shows up in the log.
    explicit EventLog(QWidget *button)
    {
        connect(button, SIGNAL(Click()), this, SLOT(onClick()));
        connect(button, SIGNAL(HoldOn()), this, SLOT(onHoldOn()));
        connect(button, SIGNAL(HoldOff()), this, SLOT(onHoldOff()));
        connect(button, SIGNAL(MouseDown(qint16*)), this, SLOT(onMouseDown(qint16*)));
    }
    // Compared whole against expected lists, so both the order and the count of raised events
    // matter.
    QStringList events;
    QString faceAtHoldOn;
    QWidget *button = nullptr;

public slots:
    void onClick() { events << QStringLiteral("Click"); }
    void onHoldOn() { events << QStringLiteral("HoldOn"); }
    void onHoldOff() { events << QStringLiteral("HoldOff"); }
    // The button passes the mouse button code through a pointer (2 for right, 4 for middle in
    // pressAndRelease); the logged value is read before the handler zeroes it.
    void onMouseDown(qint16 *b)
    {
        events << QStringLiteral("MouseDown(%1)").arg(*b);
        *b = 0; // by reference: a handler may change it without harm
    }
};

// Builds an opaque ARGB32 test picture: a solid fill, a 3 px rounded border inset by 1.5 px so the
// pen's outer edge meets the image edge, and a translucent white gradient over the upper half.
// Pixels away from the border and below the midline keep the exact fill colour, which the pixel
// checks rely on.
QImage makePicture(QSize size, QColor fill, QColor edge)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(fill);
    QPainter p(&img);
    p.setPen(QPen(edge, 3));
    p.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3), 6, 6);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(255, 255, 255, 90));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    // For a 150 x 40 picture this band covers x 4..146 and y 4..20; the sampled points (8,33) and
    // the lower rows lie outside it.
    p.fillRect(QRect(4, 4, size.width() - 8, size.height() / 2 - 4), g);
    return img;
}

// Pixels to twips; at the 96 dpi the tests insist on, 15 twips per pixel, so tw(150) is 2250.
double tw(double px) { return shop::twips::fromPixels(px); }
// Twips back to whole pixels, e.g. 2250 to 150; used to turn part centres into mouse positions.
int px(double twips) { return shop::twips::toPixels(twips); }

} // namespace

class tst_CapButton : public QObject
{
    Q_OBJECT

private:
    // The resolved entry points of one loaded library. The QLibrary sits behind a shared_ptr so
    // the struct stays copyable, which QHash needs for its values.
    struct Library
    {
        std::shared_ptr<QLibrary> lib;
        ShopCreateControlFn create = nullptr;
        ShopControlClassesFn classes = nullptr;
        ShopControlAbiVersionFn version = nullptr;
        ShopRegisterServerFn registerServer = nullptr;
        ShopUnregisterServerFn unregisterServer = nullptr;
    };
    QHash<QString, Library> m_libs;
    // Up and down pictures are 150 x 40 px (2250 x 600 twips); the disabled-layer picture is 60 x
    // 20 and is stretched over the face.
    QImage m_up, m_down, m_ena;

    // Linear lookup by library name; an unknown name ends the whole run through qFatal, since no
    // Build could be returned.
    const Build &build(const QString &name) const
    {
        for (const Build &b : kBuilds)
            if (name == QLatin1String(b.library))
                return b;
        qFatal("unknown build");
    }

    // Creates by ProgID with no parent, so the caller's unique_ptr is the only owner. It relies on
    // initTestCase having loaded every library in kBuilds into m_libs.
    std::unique_ptr<QWidget> create(const Build &b)
    {
        std::unique_ptr<QWidget> w(m_libs[QString::fromLatin1(b.library)].create(b.progId, nullptr));
        return w;
    }

    // Shown at a fixed screen position and waited on until exposed, because grab(), focus and
    // mouse tests need a real window; an empty pointer signals a window that never appeared, and
    // callers QVERIFY it.
    std::unique_ptr<QWidget> createShown(const Build &b)
    {
        auto w = create(b);
        w->move(20, 20);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return {};
        return w;
    }

    // Reads one part's description through the button's invokable "constituent". A build without
    // that part yields an empty map, which resizeFollowing uses to skip parts a build lacks.
    static QVariantMap part(QWidget *w, const QString &name)
    {
        QVariantMap r;
        const bool ok = QMetaObject::invokeMethod(w, "constituent", Q_RETURN_ARG(QVariantMap, r), Q_ARG(QString, name));
        Q_ASSERT(ok);
        return r;
    }
    // A missing key reads as 0.0, since an invalid QVariant converts to zero.
    static double num(QWidget *w, const QString &name, const char *key)
    {
        return part(w, name).value(QLatin1String(key)).toDouble();
    }
    // Rebuilds the part's rectangle in twips from its left, top, width and height entries.
    static QRectF rectOf(QWidget *w, const QString &name)
    {
        const QVariantMap m = part(w, name);
        return {m[QStringLiteral("left")].toDouble(), m[QStringLiteral("top")].toDouble(),
                m[QStringLiteral("width")].toDouble(), m[QStringLiteral("height")].toDouble()};
    }
    // The "surface" part reports which picture is on the face: "none", "up" or "down" in these
    // tests.
    static QString face(QWidget *w) { return part(w, QStringLiteral("surface")).value(QStringLiteral("face")).toString(); }
    // Converts the part's centre from twips to widget pixels; for a label centred in a
    // 600-twip-high face this gives row 20.
    static QPoint centreOf(QWidget *w, const QString &name)
    {
        const QRectF r = rectOf(w, name);
        return QPoint(px(r.center().x()), px(r.center().y()));
    }
    // Returns an empty string if the invoke fails, because text is only written on success.
    static QString saveText(QWidget *w)
    {
        QString text;
        QMetaObject::invokeMethod(w, "saveSettings", Q_RETURN_ARG(QString, text));
        return text;
    }
    // Starts at false, so a failed invoke reads the same as a rejected load.
    static bool load(QWidget *w, const QString &text)
    {
        bool ok = false;
        QMetaObject::invokeMethod(w, "loadSettings", Q_RETURN_ARG(bool, ok), Q_ARG(QString, text));
        return ok;
    }
    // After a failed load this begins with the offending key's name, as loadStopsAtUnusableValue
    // checks.
    static QString loadError(QWidget *w)
    {
        QString text;
        QMetaObject::invokeMethod(w, "lastLoadError", Q_RETURN_ARG(QString, text));
        return text;
    }
    // Gives a data-driven test one row per build, each named after and carrying its library name.
    static void addBuildRows()
    {
        for (const Build &b : kBuilds)
            QTest::newRow(b.library) << QString::fromLatin1(b.library);
    }

private slots:
    // Runs once before every other slot; each test depends on the fonts, locale, pixel scale and
    // loaded libraries set up here.
    void initTestCase()
    {
        shop::installShopFonts();
        // Pinning the default locale keeps FontSize texts such as "14.25" parsing the same on any
        // machine; fontSizeFollowsTheLocale changes it and sets it back.
        QLocale::setDefault(QLocale::c()); // decimal texts below are written with a point
        // All the twip figures in the tests assume 15 twips per pixel; a different screen scale
        // fails here, before the others run.
        QCOMPARE(shop::twips::perPixel(), 15.0); // the figures below are at 96 dpi
        const QString dir = QCoreApplication::applicationDirPath();
        for (const Build &b : kBuilds) {
            Library l;
            l.lib = std::make_shared<QLibrary>(dir + QStringLiteral("/lib") + QLatin1String(b.library) + QStringLiteral(".so"));
            QVERIFY2(l.lib->load(), qPrintable(l.lib->errorString()));
            // All five C exports are looked up by name, as a host would; any that are missing fail
            // the check below before the library is stored.
            l.create = reinterpret_cast<ShopCreateControlFn>(l.lib->resolve("shopCreateControl"));
            l.classes = reinterpret_cast<ShopControlClassesFn>(l.lib->resolve("shopControlClasses"));
            l.version = reinterpret_cast<ShopControlAbiVersionFn>(l.lib->resolve("shopControlAbiVersion"));
            l.registerServer = reinterpret_cast<ShopRegisterServerFn>(l.lib->resolve("shopRegisterServer"));
            l.unregisterServer = reinterpret_cast<ShopUnregisterServerFn>(l.lib->resolve("shopUnregisterServer"));
            QVERIFY(l.create && l.classes && l.version && l.registerServer && l.unregisterServer);
            // A library built against another ABI version is rejected, because the struct layouts
            // and calls above would not match.
            QCOMPARE(l.version(), SHOP_CONTROL_ABI_VERSION);
            m_libs.insert(QString::fromLatin1(b.library), std::move(l));
        }
        m_up = makePicture(QSize(150, 40), QColor(40, 110, 200), QColor(10, 40, 90));
        m_down = makePicture(QSize(150, 40), QColor(230, 120, 30), QColor(120, 50, 0));
        m_ena = makePicture(QSize(60, 20), QColor(160, 160, 160), QColor(100, 100, 100));
    }

    // --- identity and factory --------------------------------------------

    void factory_data()
    {
        QTest::addColumn<QString>("buildName");
        addBuildRows();
    }
    // Checks the registration list and the factory: one class per library, its identity, creation
    // under four spellings of the name, and refusal of everything else.
    void factory()
    {
        QFETCH(QString, buildName);
        const Build &b = build(buildName);
        Library &l = m_libs[buildName];

        int count = 0;
        // The returned array belongs to the library; only its first entry is read, after count has
        // been checked to be 1.
        const ShopControlClass *classes = l.classes(&count);
        QCOMPARE(count, 1);
        QCOMPARE(QByteArray(classes[0].progId), QByteArray(b.progId));
        QCOMPARE(QByteArray(classes[0].classId), QByteArray(b.classId));
        QCOMPARE(QByteArray(classes[0].className), QByteArray(b.qtClassName));
        // The type library is the ProgID text before the dot, e.g. "TyCapButtonResizeCenter" for
        // the centred build, which makes it differ from the other resize build.
        QCOMPARE(QByteArray(classes[0].typeLibrary), QByteArray(b.progId).split('.').first());

        // ProgID and class id are matched without regard to case; braces optional.
        const QByteArray bareLower = QByteArray(b.classId).mid(1, 36).toLower();
        // Four spellings of one identity: the ProgID as listed, the ProgID in upper case, the
        // braced class id, and the class id without braces in lower case (the 36 characters
        // between the braces).
        for (const QByteArray &name : {QByteArray(b.progId), QByteArray(b.progId).toUpper(), QByteArray(b.classId), bareLower}) {
            std::unique_ptr<QWidget> w(l.create(name.constData(), nullptr));
            QVERIFY2(w, name.constData());
            const QMetaObject *mo = w->metaObject();
            QCOMPARE(QByteArray(mo->className()), QByteArray(b.qtClassName));
            // The widget also carries its ProgID and class id as class info, so a host can read
            // them back from the meta-object alone.
            QCOMPARE(QByteArray(mo->classInfo(mo->indexOfClassInfo("ProgID")).value()), QByteArray(b.progId));
            QCOMPARE(QByteArray(mo->classInfo(mo->indexOfClassInfo("ClassID")).value()), QByteArray(b.classId));
        }
        // Another build's identity is not this library's to create.
        for (const Build &other : kBuilds) {
            if (&other == &b)
                continue;
            QCOMPARE(l.create(other.progId, nullptr), nullptr);
            QCOMPARE(l.create(other.classId, nullptr), nullptr);
        }
        // Both an empty name and a null pointer must give null instead of a control.
        QCOMPARE(l.create("", nullptr), nullptr);
        QCOMPARE(l.create(nullptr, nullptr), nullptr);
    }

    // Writes real registry entries in the user store and removes them again, so the test leaves
    // the entries for these three class ids absent.
    void selfRegistration()
    {
        // All three register side by side; each entry leads from the ProgID
        // to the class id and on to the library that serves it.
        shop::RegistryStore store = shop::RegistryStore::user();
        const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\");
        for (const Build &b : kBuilds)
            QCOMPARE(m_libs[QLatin1String(b.library)].registerServer(nullptr), SHOP_CONTROL_OK);
        for (const Build &b : kBuilds) {
            const QString clsid = store.value(root + QLatin1String(b.progId), QStringLiteral("CLSID")).value_or(QString());
            QCOMPARE(clsid, QLatin1String(b.classId));
            const QString clsKey = root + QStringLiteral("CLSID\\") + clsid;
            QCOMPARE(store.value(clsKey, QStringLiteral("ProgID")).value_or(QString()), QLatin1String(b.progId));
            // Paths are compared canonically, so a registered path that differs only by links or
            // relative parts still matches the loaded file.
            QCOMPARE(QFileInfo(store.value(clsKey, QStringLiteral("InprocServer32")).value_or(QString())).canonicalFilePath(),
                     QFileInfo(m_libs[QLatin1String(b.library)].lib->fileName()).canonicalFilePath());
        }
        // Removing one resize build must leave the other, which shares the class name
        // "capButtonResize", registered.
        QCOMPARE(m_libs[QStringLiteral("capButtonResize")].unregisterServer(), SHOP_CONTROL_OK);
        QVERIFY(!store.keyExists(root + QStringLiteral("TyCapButtonResize.capButtonResize")));
        QVERIFY(store.keyExists(root + QStringLiteral("TyCapButtonResizeCenter.capButtonResize")));
        // Unregistering what is no longer registered still succeeds.
        QCOMPARE(m_libs[QStringLiteral("capButtonResize")].unregisterServer(), SHOP_CONTROL_OK); // already gone
        for (const Build &b : kBuilds)
            QCOMPARE(m_libs[QLatin1String(b.library)].unregisterServer(), SHOP_CONTROL_OK);
        // The centred build's class key is gone after the final round of unregistering.
        QVERIFY(!store.keyExists(root + QStringLiteral("CLSID\\{F82DC56F-98B4-49D7-85BB-96FBB3EE4DF0}")));
    }

    void interfaceOrder_data()
    {
        QTest::addColumn<QString>("buildName");
        QTest::addColumn<QStringList>("properties");
        const QStringList base{"DownPicture", "UpPicture", "Caption", "Font", "ForeColor"};
        QTest::newRow("capButton") << "capButton" << base;
        QTest::newRow("capButtonResize") << "capButtonResize" << base;
        QTest::newRow("capButtonResizeCenter") << "capButtonResizeCenter"
            << QStringList{"EnaPicture", "DownPicture", "UpPicture", "Caption", "Font", "FontSize",
                           "ForeColor", "Selected", "Enabled", "FontColor", "iSelected"};
    }
    // Lists only the properties the control class declares itself (from propertyOffset on, so
    // QWidget's are left out) and compares them as a list, so their order is part of the
    // interface.
    void interfaceOrder()
    {
        QFETCH(QString, buildName);
        QFETCH(QStringList, properties);
        auto w = create(build(buildName));
        const QMetaObject *mo = w->metaObject();
        QStringList own;
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            own << QString::fromLatin1(mo->property(i).name());
        QCOMPARE(own, properties);
    }

    // --- the up picture -----------------------------------------------------

    void upPictureSizing_data()
    {
        QTest::addColumn<QString>("buildName");
        addBuildRows();
    }
    // Traces how the first and later up pictures size the button and its parts.
    void upPictureSizing()
    {
        QFETCH(QString, buildName);
        auto w = createShown(build(buildName));
        QVERIFY(w);

        // A new button keeps the size it was placed with and shows no face.
        QCOMPARE(num(w.get(), "surface", "width"), 3180.0);
        QCOMPARE(num(w.get(), "surface", "height"), 825.0);
        QCOMPARE(face(w.get()), QStringLiteral("none"));

        // The first picture gives the button its own size (150 x 40 px).
        QSignalSpy changed(w.get(), SIGNAL(propertyChanged(QString)));
        w->setProperty("UpPicture", m_up);
        // Exactly one propertyChanged, naming the property, per assignment.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("UpPicture"));
        // 150 x 40 px is 2250 x 600 twips; the up image, the surface, the face and the widget
        // itself all take that size.
        QCOMPARE(rectOf(w.get(), "imgUp").size(), QSizeF(2250, 600));
        QCOMPARE(num(w.get(), "surface", "width"), 2250.0);
        QCOMPARE(num(w.get(), "surface", "height"), 600.0);
        QCOMPARE(w->size(), QSize(150, 40));
        QCOMPARE(rectOf(w.get(), "imgButton").size(), QSizeF(2250, 600));
        QCOMPARE(face(w.get()), QStringLiteral("up"));
        const double capH = num(w.get(), "lblCaption", "height");
        // The caption is centred vertically on the 600-twip face: for a label 225 twips high, top
        // is 300 - 112.5 = 187.5.
        QCOMPARE(num(w.get(), "lblCaption", "top"), 300 - capH / 2);
        QVERIFY(part(w.get(), "imgUp").value("stretch").toBool());

        // A second, larger picture is stretched to the size the button has.
        const QImage bigger = makePicture(QSize(300, 90), Qt::darkGreen, Qt::black);
        // A 300 x 90 px picture would be 4500 x 1350 twips, but after the first picture the button
        // keeps its size and the image is stretched to it.
        w->setProperty("UpPicture", bigger);
        QCOMPARE(num(w.get(), "surface", "width"), 2250.0);
        QCOMPARE(num(w.get(), "surface", "height"), 600.0);
        QCOMPARE(rectOf(w.get(), "imgButton").size(), QSizeF(2250, 600));
        QCOMPARE(w->property("UpPicture").value<QImage>(), bigger);
        QCOMPARE(face(w.get()), QStringLiteral("up"));
        const QImage shot = w->grab().toImage();
        QCOMPARE(shot.size(), QSize(150, 40));
        // Sample (75,35) of the 150 x 40 grab maps to about (150,79) in the 300 x 90 source, below
        // the gradient band and inside the border, so it reads the green fill.
        QCOMPARE(QColor(shot.pixel(75, 35)).green() > 60, true); // dark green, stretched over the face
    }

    void pictureLessButtonKeepsHostSize_data()
    {
        QTest::addColumn<QString>("buildName");
        addBuildRows();
    }
    // Checks that loading settings with empty pictures keeps the size a host gave a picture-less
    // button.
    void pictureLessButtonKeepsHostSize()
    {
        QFETCH(QString, buildName);
        auto w = createShown(build(buildName));
        QVERIFY(w);
        // 200 x 60 px is 3000 x 900 twips.
        w->resize(200, 60);
        QCOMPARE(num(w.get(), "surface", "width"), 3000.0);
        // Settings saved by a button that never had a picture carry empty
        // pictures; loading them must not shrink the button to the holder.
        const QString saved = saveText(w.get());
        QVERIFY(saved.contains(QStringLiteral("UpPicture")));
        QVERIFY(load(w.get(), saved));
        QCOMPARE(w->size(), QSize(200, 60));
        QCOMPARE(num(w.get(), "surface", "height"), 900.0);
        QCOMPARE(face(w.get()), QStringLiteral("none"));
        // The first real picture still sizes the button.
        w->setProperty("UpPicture", m_up);
        // The first real picture still resizes the widget to the picture's 150 x 40 px.
        QCOMPARE(w->size(), QSize(150, 40));
    }

    // --- press and release ---------------------------------------------------

    void pressAndRelease_data()
    {
        QTest::addColumn<QString>("buildName");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("onPress");
        QTest::addColumn<QString>("faceHeld");
        QTest::addColumn<double>("captionDrop");
        for (const Build &b : kBuilds) {
            for (const char *where : {"face", "caption"}) {
                const QString row = QStringLiteral("%1 %2 ").arg(QLatin1String(b.library), QLatin1String(where));
                QTest::newRow(qPrintable(row + "left")) << b.library << where << int(Qt::LeftButton)
                    << QStringList{"HoldOn"} << "down" << 20.0;
                QTest::newRow(qPrintable(row + "right")) << b.library << where << int(Qt::RightButton)
                    << QStringList{"MouseDown(2)"} << "up" << 0.0;
                QTest::newRow(qPrintable(row + "middle")) << b.library << where << int(Qt::MiddleButton)
                    << QStringList{"MouseDown(4)"} << "up" << 0.0;
            }
        }
    }
    // Release is expected to add HoldOff and then Click for every mouse button, not only the left
    // one, and to return face and caption to where they were.
    void pressAndRelease()
    {
        QFETCH(QString, buildName);
        QFETCH(QString, where);
        QFETCH(int, button);
        QFETCH(QStringList, onPress);
        QFETCH(QString, faceHeld);
        QFETCH(double, captionDrop);
        auto w = createShown(build(buildName));
        QVERIFY(w);
        w->setProperty("Caption", QStringLiteral("OK"));
        w->setProperty("DownPicture", m_down);
        w->setProperty("UpPicture", m_up);
        // A new centred button reads disabled and shows its layer; setting Enabled to -1 hides the
        // layer, so the centred build is tested in its enabled look.
        if (build(buildName).centered)
            w->setProperty("Enabled", qint16(-1));
        EventLog log(w.get());
        const double top = num(w.get(), "lblCaption", "top");
        const QPoint at = where == QLatin1String("caption") ? centreOf(w.get(), "lblCaption") : QPoint(2, 2);
        // (2,2) px is (30,30) twips, which must lie outside the caption so that a "face" row
        // really presses the bare face.
        QVERIFY(where != QLatin1String("face") || !rectOf(w.get(), "lblCaption").contains(QPointF(tw(2), tw(2))));

        QTest::mousePress(w.get(), Qt::MouseButton(button), {}, at);
        QCOMPARE(log.events, onPress);
        QCOMPARE(face(w.get()), faceHeld);
        QCOMPARE(num(w.get(), "lblCaption", "top"), top + captionDrop);

        QTest::mouseRelease(w.get(), Qt::MouseButton(button), {}, at);
        QCOMPARE(log.events, (onPress + QStringList{"HoldOff", "Click"}));
        QCOMPARE(face(w.get()), QStringLiteral("up"));
        QCOMPARE(num(w.get(), "lblCaption", "top"), top);
    }

    void releaseOutsideStillClicks_data()
    {
        QTest::addColumn<QString>("buildName");
        addBuildRows();
    }
    // Once pressed, the button keeps the down face and still clicks when the release comes far
    // outside it.
    void releaseOutsideStillClicks()
    {
        QFETCH(QString, buildName);
        auto w = createShown(build(buildName));
        QVERIFY(w);
        w->setProperty("DownPicture", m_down);
        w->setProperty("UpPicture", m_up);
        EventLog log(w.get());
        QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(w.get(), QPoint(400, 300));
        QCOMPARE(face(w.get()), QStringLiteral("down")); // no hover tracking: still held
        QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(log.events, (QStringList{"HoldOn", "HoldOff", "Click"}));
        QCOMPARE(face(w.get()), QStringLiteral("up"));
    }

    // Seven rows: each build disabled through QWidget or hidden, plus the centred build's own
    // Enabled property set to 0.
    void holdEndsWhenTheButtonCannotSeeTheRelease_data()
    {
        QTest::addColumn<QString>("buildName");
        QTest::addColumn<QString>("how");
        for (const Build &b : kBuilds) {
            QTest::newRow(qPrintable(QStringLiteral("%1 disabled").arg(QLatin1String(b.library)))) << b.library << "disable";
            QTest::newRow(qPrintable(QStringLiteral("%1 hidden").arg(QLatin1String(b.library)))) << b.library << "hide";
        }
        QTest::newRow("capButtonResizeCenter Enabled = False") << "capButtonResizeCenter" << "Enabled";
    }
    // After the interruption the release sent later belongs to a press that has already ended, so
    // it raises nothing; only a fresh press and release click again.
    void holdEndsWhenTheButtonCannotSeeTheRelease()
    {
        // A host that stops the button while it is held (in its HoldOn
        // handler, say) still hears that the hold is over, and no Click.
        QFETCH(QString, buildName);
        QFETCH(QString, how);
        auto w = createShown(build(buildName));
        QVERIFY(w);
        w->setProperty("DownPicture", m_down);
        w->setProperty("UpPicture", m_up);
        if (build(buildName).centered)
            w->setProperty("Enabled", qint16(-1));
        const double top = num(w.get(), "lblCaption", "top");
        EventLog log(w.get());
        QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(face(w.get()), QStringLiteral("down"));
        if (how == QLatin1String("disable"))
            w->setEnabled(false);
        else if (how == QLatin1String("hide"))
            w->hide();
        else
            w->setProperty("Enabled", qint16(0));
        // HoldOff arrives at the moment the button is stopped, without waiting for the mouse, and
        // no Click follows.
        QCOMPARE(log.events, (QStringList{"HoldOn", "HoldOff"}));
        QCOMPARE(face(w.get()), QStringLiteral("up"));
        QCOMPARE(num(w.get(), "lblCaption", "top"), top);

        w->setEnabled(true);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(log.events, (QStringList{"HoldOn", "HoldOff"})); // that press is over
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(log.events, (QStringList{"HoldOn", "HoldOff", "HoldOn", "HoldOff", "Click"}));
    }

    // Clicks beyond the face on a widened capButton raise nothing, while clicks on the face still
    // work.
    void pressBesideTheFaceIsIgnored()
    {
        // capButton follows no resize: a host that widens it leaves bare
        // surface to the right of the face, which is not part of the button.
        auto w = createShown(build("capButton"));
        QVERIFY(w);
        w->setProperty("UpPicture", m_up);
        // The widget grows to 300 px, but the face stays 2250 twips (150 px), so x 290 is off the
        // face and x 140 is on it.
        w->resize(300, 40);
        QCOMPARE(num(w.get(), "imgButton", "width"), 2250.0);
        EventLog log(w.get());
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(290, 5));
        QVERIFY(log.events.isEmpty());
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(140, 5));
        QCOMPARE(log.events, (QStringList{"HoldOn", "HoldOff", "Click"}));
    }

    // --- caption placement and resize following ----------------------------

    void captionWidth_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("latin") << QStringLiteral("Deliver");
        QTest::newRow("persian") << QStringLiteral("تحويل لباس");
        QTest::newRow("long") << QStringLiteral("A caption far wider than the picture it sits on");
    }
    // In capButton, assigning a caption fits the label to its text and resizes the whole button
    // around it.
    void captionWidth()
    {
        QFETCH(QString, caption);
        auto w = createShown(build("capButton"));
        QVERIFY(w);
        w->setProperty("UpPicture", m_up);
        // With only a picture the caption sits at 600 twips (40 px) from the left.
        QCOMPARE(num(w.get(), "lblCaption", "left"), 600.0);
        w->setProperty("Caption", caption);

        const QVariantMap lbl = part(w.get(), "lblCaption");
        const QFontMetricsF fm(lbl.value("font").value<QFont>());
        // The same measure the label uses: the text width rounded up to whole pixels, then
        // converted to twips.
        const double textW = tw(std::ceil(fm.size(0, caption).width()));
        QCOMPARE(lbl.value("width").toDouble(), textW); // the label fits its text
        QCOMPARE(lbl.value("left").toDouble(), 50.0);
        // The button becomes the label's width plus 300 twips, with the label 50 twips from the
        // left; a text 80 px wide (1200 twips) gives 1500.
        const double w300 = textW + 300;
        QCOMPARE(num(w.get(), "surface", "width"), w300);
        QCOMPARE(w->width(), px(w300));
        for (const char *name : {"imgButton", "imgUp", "imgDown"})
            QCOMPARE(num(w.get(), name, "width"), w300);
        QCOMPARE(num(w.get(), "surface", "height"), 600.0);
    }

    // A 1200-twip caption pins the worked example exactly. The run of zeros grows one digit at a
    // time until it reaches 80 px; when no length lands exactly on 80 the test is skipped instead
    // of failing.
    void captionWidthFromTwelveHundred()
    {
        // A caption 1200 twips (80 px) wide: the button becomes 1500 wide.
        auto w = createShown(build("capButton"));
        QVERIFY(w);
        // Find a run of a fixed-pitch face's digits exactly 80 px wide.
        w->setProperty("Font", QStringLiteral("DejaVu Sans Mono"));
        const QFontMetricsF fm(part(w.get(), "lblCaption").value("font").value<QFont>());
        QString text;
        for (int n = 1; n < 40 && std::ceil(fm.size(0, text).width()) < 80; ++n)
            text = QString(n, QLatin1Char('0'));
        if (std::ceil(fm.size(0, text).width()) != 80)
            QSKIP("no digit run measures exactly 80 px in this face");
        w->setProperty("Caption", text);
        QCOMPARE(num(w.get(), "lblCaption", "width"), 1200.0);
        QCOMPARE(num(w.get(), "surface", "width"), 1500.0);
        QCOMPARE(num(w.get(), "lblCaption", "left"), 50.0);
    }

    void captionAssignmentKeepsWidthInResizeBuilds_data()
    {
        QTest::addColumn<QString>("buildName");
        QTest::newRow("capButtonResize") << "capButtonResize";
        QTest::newRow("capButtonResizeCenter") << "capButtonResizeCenter";
    }
    // In the resize builds a wide caption does not widen the button: the label is stretched across
    // the existing 2250-twip face from left 0.
    void captionAssignmentKeepsWidthInResizeBuilds()
    {
        QFETCH(QString, buildName);
        auto w = createShown(build(buildName));
        QVERIFY(w);
        w->setProperty("UpPicture", m_up);
        w->setProperty("Caption", QStringLiteral("A caption far wider than the picture it sits on"));
        QCOMPARE(num(w.get(), "surface", "width"), 2250.0);
        QCOMPARE(num(w.get(), "lblCaption", "left"), 0.0);
        QCOMPARE(num(w.get(), "lblCaption", "width"), 2250.0);
    }

    void resizeFollowing_data()
    {
        QTest::addColumn<QString>("buildName");
        QTest::addColumn<QStringList>("following");
        QTest::newRow("capButton") << "capButton" << QStringList{};
        QTest::newRow("capButtonResize") << "capButtonResize"
            << QStringList{"lblCaption", "imgButton", "imgUp", "imgDown"};
        QTest::newRow("capButtonResizeCenter") << "capButtonResizeCenter"
            << QStringList{"lblCaption", "imgButton", "imgUp", "imgDown", "imgEnabled", "lblVis"};
    }
    // Resizing the host to 300 x 80 px widens the following parts to the full width from left 0,
    // while heights and tops stay, and non-following parts do not move at all.
    void resizeFollowing()
    {
        QFETCH(QString, buildName);
        QFETCH(QStringList, following);
        auto w = createShown(build(buildName));
        QVERIFY(w);
        w->setProperty("UpPicture", m_up);
        w->setProperty("Caption", QStringLiteral("OK"));
        QMap<QString, QRectF> before;
        for (const char *name : {"lblCaption", "imgButton", "imgUp", "imgDown", "imgEnabled", "lblVis"}) {
            // Only parts this build describes are recorded; the centred build has two more than
            // the others.
            if (!part(w.get(), name).isEmpty()) // a part this build has
                before[QLatin1String(name)] = rectOf(w.get(), name);
        }

        w->resize(300, 80); // taller and wider: 4500 x 1200 twips
        QCOMPARE(num(w.get(), "surface", "width"), 4500.0);
        QCOMPARE(num(w.get(), "surface", "height"), 1200.0);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QRectF now = rectOf(w.get(), it.key());
            QCOMPARE(now.height(), it.value().height()); // heights never follow
            QCOMPARE(now.top(), it.value().top());
            if (following.contains(it.key())) {
                QCOMPARE(now.left(), 0.0);
                QCOMPARE(now.width(), 4500.0);
            } else {
                QCOMPARE(now, it.value());
            }
        }
        // The face keeps the picture's height however tall the button is.
        QCOMPARE(num(w.get(), "imgButton", "height"), 600.0);
    }

    // --- saved settings -------------------------------------------------------

    void saveLoadRoundTrip_data()
    {
        QTest::addColumn<QString>("buildName");
        QTest::addColumn<QStringList>("keys");
        const QStringList base{"Font", "ForeColor", "Caption", "DownPicture", "UpPicture"};
        QTest::newRow("capButton") << "capButton" << base;
        QTest::newRow("capButtonResize") << "capButtonResize" << base;
        QTest::newRow("capButtonResizeCenter") << "capButtonResizeCenter"
            << QStringList{"Font", "FontSize", "ForeColor", "Caption", "DownPicture", "UpPicture", "EnaPicture"};
    }
    // Saving writes a fixed set of keys in a fixed order; loading that text into a fresh button
    // reproduces every saved value, and saving the copy gives the same text again.
    void saveLoadRoundTrip()
    {
        QFETCH(QString, buildName);
        QFETCH(QStringList, keys);
        const Build &b = build(buildName);
        auto w = createShown(b);
        QVERIFY(w);
        const QString persian = QStringLiteral("تحويل");
        w->setProperty("Font", QStringLiteral("B Titr"));
        w->setProperty("ForeColor", quint32(0x80000012));
        w->setProperty("Caption", persian);
        w->setProperty("DownPicture", m_down);
        w->setProperty("UpPicture", m_up);
        if (b.centered) {
            // The centred build also gets its own properties, including Enabled and Selected,
            // which must not appear in the saved text.
            w->setProperty("FontSize", QStringLiteral("14.25"));
            w->setProperty("EnaPicture", m_ena);
            w->setProperty("Enabled", qint16(0));
            w->setProperty("Selected", qint16(-1));
        }

        const QString text = saveText(w.get());
        const auto bag = shop::PropertyBag::fromText(text);
        QVERIFY(bag);
        QStringList written;
        for (const auto &e : bag->entries())
            written << e.key;
        QCOMPARE(written, keys); // the fixed order; "Enabled" and "Selected" never saved
        if (b.centered)
            QCOMPARE(bag->readProperty("FontSize").kind(), shop::PropValue::Kind::Currency);

        auto copy = createShown(b);
        QVERIFY(copy);
        QVERIFY2(load(copy.get(), text), qPrintable(loadError(copy.get())));
        QCOMPARE(copy->property("Font").toString(), QStringLiteral("B Titr"));
        QCOMPARE(copy->property("ForeColor").toUInt(), 0x80000012u);
        QCOMPARE(copy->property("Caption").toString(), persian);
        // Pictures are compared in the ARGB32 format makePicture produced, so only a difference in
        // pixel content fails.
        QCOMPARE(copy->property("UpPicture").value<QImage>().convertToFormat(QImage::Format_ARGB32), m_up);
        QCOMPARE(copy->property("DownPicture").value<QImage>().convertToFormat(QImage::Format_ARGB32), m_down);
        QCOMPARE(copy->size(), QSize(150, 40)); // the loaded up picture sized it
        if (b.centered) {
            QCOMPARE(copy->property("FontSize").toString(), QStringLiteral("14.25"));
            QCOMPARE(copy->property("EnaPicture").value<QImage>().convertToFormat(QImage::Format_ARGB32), m_ena);
            // Whatever was set before saving, a loaded centred button reads enabled (-1) and not
            // selected (0).
            QCOMPARE(copy->property("Enabled").toInt(), -1); // always comes back enabled...
            QCOMPARE(copy->property("Selected").toInt(), 0); // ...and not selected
            // The second caption label of the centred build carries the same text as the main
            // caption.
            QCOMPARE(part(copy.get(), "lblVis").value("text").toString(), persian);
        }
        // Saving the loaded copy gives the same settings.
        QCOMPARE(saveText(copy.get()), text);
    }

    void absentKeysLoadDefaults_data()
    {
        QTest::addColumn<QString>("buildName");
        addBuildRows();
    }
    // Loading an empty text resets caption, colour and font to their load defaults but keeps both
    // pictures, and those defaults are left out of the next save.
    void absentKeysLoadDefaults()
    {
        QFETCH(QString, buildName);
        const Build &b = build(buildName);
        auto w = createShown(b);
        QVERIFY(w);
        w->setProperty("DownPicture", m_down);
        w->setProperty("UpPicture", m_up);
        w->setProperty("Caption", QStringLiteral("before"));
        w->setProperty("ForeColor", quint32(255));
        QVERIFY(load(w.get(), QString()));
        // This load default differs from a newly created button's caption, which
        // loadStopsAtUnusableValue reads as "Label1".
        QCOMPARE(w->property("Caption").toString(), QStringLiteral("TeyraCMD"));
        QCOMPARE(w->property("ForeColor").toUInt(), 16777215u);
        QCOMPARE(w->property("Font").toString(), QStringLiteral("Tahoma"));
        // Absent pictures keep the ones the button holds.
        QCOMPARE(w->property("UpPicture").value<QImage>(), m_up);
        QCOMPARE(w->property("DownPicture").value<QImage>(), m_down);
        if (b.centered) {
            QCOMPARE(w->property("FontSize").toString(), QStringLiteral("12"));
            QCOMPARE(w->property("Enabled").toInt(), -1);
        }
        // The defaults are not written back.
        const auto bag = shop::PropertyBag::fromText(saveText(w.get()));
        QVERIFY(bag);
        QVERIFY(!bag->contains("Caption") && !bag->contains("ForeColor") && !bag->contains("Font"));
    }

    // A caption that comes from loaded settings keeps the 600-twip left edge and does not resize
    // the button; only assigning Caption refits it.
    void capButtonLoadedCaptionStaysAt600()
    {
        auto w = createShown(build("capButton"));
        QVERIFY(w);
        w->resize(400, 60);
        QVERIFY(load(w.get(), QStringLiteral("Caption = string \"Deliver\"\n")));
        QCOMPARE(num(w.get(), "lblCaption", "left"), 600.0);
        // The host's 400 px width is kept: 400 x 15 = 6000 twips.
        QCOMPARE(num(w.get(), "surface", "width"), 6000.0);
        w->setProperty("Caption", QStringLiteral("Deliver"));
        QCOMPARE(num(w.get(), "lblCaption", "left"), 50.0);
    }

    void loadStopsAtUnusableValue_data()
    {
        QTest::addColumn<QString>("buildName");
        addBuildRows();
    }
    // Loading applies keys in order and stops at the first value it cannot use; keys before it
    // stay applied, keys after it are never reached.
    void loadStopsAtUnusableValue()
    {
        QFETCH(QString, buildName);
        auto w = createShown(build(buildName));
        QVERIFY(w);
        const QString text = QStringLiteral("Font = string \"Arial\"\nForeColor = string \"red\"\nCaption = string \"never\"\n");
        QVERIFY(!load(w.get(), text));
        QVERIFY2(loadError(w.get()).startsWith(QStringLiteral("ForeColor")), qPrintable(loadError(w.get())));
        QCOMPARE(w->property("Font").toString(), QStringLiteral("Arial")); // applied before the bad key
        QCOMPARE(w->property("Caption").toString(), QStringLiteral("Label1")); // not reached

        // Picture data that does not decode also fails the load, and so does text that is not
        // settings text at all; each failure leaves an error message.
        QVERIFY(!load(w.get(), QStringLiteral("UpPicture = picture png AAAA\n")));
        QVERIFY(loadError(w.get()).startsWith(QStringLiteral("UpPicture")));
        QVERIFY(!load(w.get(), QStringLiteral("this is not a settings text")));
        QVERIFY(!loadError(w.get()).isEmpty());
    }

    // --- the centred build's additions -----------------------------------------

    void newCenteredButtonReadsDisabled()
    {
        auto w = createShown(build("capButtonResizeCenter"));
        QVERIFY(w);
        QCOMPARE(w->property("Enabled").toInt(), 0);
        QVERIFY(part(w.get(), "imgEnabled").value("visible").toBool());
        // Only the layer: the caption is the normal one and input works.
        QVERIFY(part(w.get(), "lblCaption").value("visible").toBool());
        QVERIFY(!part(w.get(), "lblVis").value("visible").toBool());
        QVERIFY(w->isEnabled());
        w->setProperty("UpPicture", m_up);
        EventLog log(w.get());
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(log.events, (QStringList{"HoldOn", "HoldOff", "Click"}));
    }

    // Enabled = 0 shows the disabled picture over the face, swaps the normal caption for the
    // second label in its own fixed colour, and blocks mouse and keyboard; -1 reverses all of
    // that.
    void enabledLooks()
    {
        auto w = createShown(build("capButtonResizeCenter"));
        QVERIFY(w);
        w->setProperty("UpPicture", m_up);
        w->setProperty("EnaPicture", m_ena);
        w->setProperty("Caption", QStringLiteral("OK"));
        w->setProperty("ForeColor", quint32(255));

        w->setProperty("Enabled", qint16(-1));
        QCOMPARE(w->property("Enabled").toInt(), -1);
        QVERIFY(!part(w.get(), "imgEnabled").value("visible").toBool());
        QVERIFY(part(w.get(), "lblCaption").value("visible").toBool());
        QVERIFY(w->isEnabled());

        w->setProperty("Enabled", qint16(0));
        QCOMPARE(w->property("Enabled").toInt(), 0);
        const QVariantMap layer = part(w.get(), "imgEnabled");
        QVERIFY(layer.value("visible").toBool());
        // The disabled layer covers exactly the face's rectangle.
        QCOMPARE(rectOf(w.get(), "imgEnabled"), rectOf(w.get(), "imgButton"));
        QVERIFY(!part(w.get(), "lblCaption").value("visible").toBool());
        QVERIFY(part(w.get(), "lblVis").value("visible").toBool());
        QCOMPARE(part(w.get(), "lblVis").value("foreColor").toUInt(), 8421504u);
        QCOMPARE(part(w.get(), "lblCaption").value("foreColor").toUInt(), 255u);
        QVERIFY(!w->isEnabled());
        // The disabled picture is what shows over the face.
        QCOMPARE(QColor(w->grab().toImage().pixel(40, 30)), QColor(160, 160, 160));

        EventLog log(w.get());
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(w.get(), Qt::Key_Space);
        QVERIFY(log.events.isEmpty());
        QCOMPARE(face(w.get()), QStringLiteral("up"));

        // ForeColor while disabled changes the normal caption only.
        w->setProperty("ForeColor", quint32(0x00FF00));
        QCOMPARE(part(w.get(), "lblVis").value("foreColor").toUInt(), 8421504u);
        QCOMPARE(part(w.get(), "lblCaption").value("foreColor").toUInt(), 0x00FF00u);
    }

    // Loading Enabled 0 as settings only shows the layer, leaving caption, input and face alone,
    // while a loaded Selected still sets iSelected.
    void enabledFalseFromAnotherWriterShowsOnlyTheLayer()
    {
        auto w = createShown(build("capButtonResizeCenter"));
        QVERIFY(w);
        w->setProperty("Enabled", qint16(-1));
        QVERIFY(load(w.get(), QStringLiteral("Enabled = bool16 0\nSelected = bool16 -1\n")));
        QVERIFY(part(w.get(), "imgEnabled").value("visible").toBool());
        QVERIFY(part(w.get(), "lblCaption").value("visible").toBool());
        QVERIFY(!part(w.get(), "lblVis").value("visible").toBool());
        QVERIFY(w->isEnabled());
        QCOMPARE(w->property("iSelected").toInt(), -1);
        QCOMPARE(face(w.get()), QStringLiteral("none")); // the face is not changed by the load
    }

    // Selected shows the down face without moving the caption; a right click restores the up face
    // while Selected still reads -1, and setting Selected again shows the down face again.
    void selectedLook()
    {
        auto w = createShown(build("capButtonResizeCenter"));
        QVERIFY(w);
        w->setProperty("Enabled", qint16(-1));
        w->setProperty("DownPicture", m_down);
        w->setProperty("UpPicture", m_up);
        const double top = num(w.get(), "lblCaption", "top");

        w->setProperty("Selected", qint16(-1));
        QCOMPARE(face(w.get()), QStringLiteral("down"));
        QCOMPARE(num(w.get(), "lblCaption", "top"), top); // the caption does not move
        QCOMPARE(w->property("iSelected").toInt(), -1);

        QTest::mouseClick(w.get(), Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(face(w.get()), QStringLiteral("up"));
        QCOMPARE(w->property("Selected").toInt(), -1); // still reads selected
        w->setProperty("Selected", qint16(-1));
        QCOMPARE(face(w.get()), QStringLiteral("down"));
        w->setProperty("Selected", qint16(0));
        QCOMPARE(face(w.get()), QStringLiteral("up"));
        QCOMPARE(w->property("Selected").toInt(), 0);

        // FontColor is kept and read back but has no effect on the look and is never saved.
        w->setProperty("FontColor", QStringLiteral("red")); // stored only
        QCOMPARE(w->property("FontColor").toString(), QStringLiteral("red"));
        QVERIFY(!saveText(w.get()).contains(QStringLiteral("FontColor")));
    }

    // Unparsable, empty, zero and negative texts all fall back to 9.75 points; surrounding blanks
    // are ignored, and the reading drops them.
    void fontSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("reads");
        QTest::newRow("14") << "14" << 14.0 << "14";
        QTest::newRow("fraction") << "10.5" << 10.5 << "10.5";
        QTest::newRow("blanks") << " 16 " << 16.0 << "16";
        QTest::newRow("abc") << "abc" << 9.75 << "9.75";
        QTest::newRow("empty") << "" << 9.75 << "9.75";
        QTest::newRow("zero") << "0" << 9.75 << "9.75";
        QTest::newRow("negative") << "-3" << 9.75 << "9.75";
    }
    void fontSize()
    {
        QFETCH(QString, text);
        QFETCH(double, points);
        QFETCH(QString, reads);
        auto w = create(build("capButtonResizeCenter"));
        QCOMPARE(w->property("FontSize").toString(), QStringLiteral("9.75"));
        // Assigning FontSize always succeeds, even for text it then replaces with the fallback.
        QVERIFY(w->setProperty("FontSize", text)); // never a failure
        QCOMPARE(w->property("FontSize").toString(), reads);
        QCOMPARE(part(w.get(), "lblCaption").value("pointSize").toDouble(), points);
        QCOMPARE(part(w.get(), "lblVis").value("pointSize").toDouble(), points);
    }

    // FontSize is read and written in the default locale's decimal form but also accepts a point,
    // and the saved value is the same number whatever the locale.
    void fontSizeFollowsTheLocale()
    {
        auto w = create(build("capButtonResizeCenter"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(w->property("FontSize").toString(), QStringLiteral("9,75"));
        w->setProperty("FontSize", QStringLiteral("10,5"));
        QCOMPARE(part(w.get(), "lblCaption").value("pointSize").toDouble(), 10.5);
        w->setProperty("FontSize", QStringLiteral("11.25")); // scripts write a point
        QCOMPARE(w->property("FontSize").toString(), QStringLiteral("11,25"));
        // Set back before saving and before any later test, which all expect the C locale.
        QLocale::setDefault(QLocale::c());
        // Saved settings do not depend on the locale.
        const auto bag = shop::PropertyBag::fromText(saveText(w.get()));
        QVERIFY(bag);
        QCOMPARE(bag->readProperty("FontSize").toDouble(), 11.25);
    }

    // With the button enabled, focus makes the caption bold; Space clicks on release without a
    // press look, and Return does not click.
    void focusBoldAndSpace()
    {
        auto w = createShown(build("capButtonResizeCenter"));
        QVERIFY(w);
        w->setProperty("UpPicture", m_up);
        w->setProperty("DownPicture", m_down);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        // While the disabled layer shows, focus changes nothing.
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        QVERIFY(!part(w.get(), "lblCaption").value("bold").toBool());
        w->clearFocus();

        w->setProperty("Enabled", qint16(-1));
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        QVERIFY(part(w.get(), "lblCaption").value("bold").toBool());

        EventLog log(w.get());
        QTest::keyPress(w.get(), Qt::Key_Space);
        QVERIFY(log.events.isEmpty());
        QCOMPARE(face(w.get()), QStringLiteral("up")); // no press look
        QTest::keyRelease(w.get(), Qt::Key_Space);
        QCOMPARE(log.events, QStringList{"Click"});
        QTest::keyClick(w.get(), Qt::Key_Return);
        QCOMPARE(log.events, QStringList{"Click"});

        w->clearFocus();
        QTRY_VERIFY(!w->hasFocus());
        QVERIFY(!part(w.get(), "lblCaption").value("bold").toBool());

        // Disabling clears the bold look even when it had the focus.
        w->setFocus();
        QTRY_VERIFY(part(w.get(), "lblCaption").value("bold").toBool());
        // Setting Enabled to 0 drops the bold look at once, even while focus remains.
        w->setProperty("Enabled", qint16(0));
        QVERIFY(!part(w.get(), "lblCaption").value("bold").toBool());
    }

    // The widget is released from the unique_ptr because deleteLater will destroy it; QPointer
    // then shows when that has happened.
    void handlerMayDeleteTheButton()
    {
        // A host that closes its form on HoldOff must not crash the button.
        auto owned = createShown(build("capButtonResize"));
        QVERIFY(owned);
        QWidget *w = owned.release();
        w->setProperty("UpPicture", m_up);
        QSignalSpy clicks(w, SIGNAL(Click()));
        connect(w, SIGNAL(HoldOff()), w, SLOT(deleteLater()));
        QPointer<QWidget> guard(w);
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(3, 3));
        // The Click after HoldOff still arrives, since deleteLater only deletes once control
        // returns to the event loop, which QTRY_VERIFY then waits for.
        QCOMPARE(clicks.count(), 1);
        QTRY_VERIFY(guard.isNull());
    }

    // --- what it looks like ----------------------------------------------------

    void screenshots_data()
    {
        QTest::addColumn<QString>("buildName");
        addBuildRows();
    }
    // Grabs the button in each state it can show and saves them side by side in one PNG per build,
    // checking the face colour at a fixed point on the way.
    void screenshots()
    {
        QFETCH(QString, buildName);
        const Build &b = build(buildName);
        auto w = createShown(b);
        QVERIFY(w);
        w->setProperty("Font", QStringLiteral("Tahoma"));
        w->setProperty("ForeColor", quint32(16777215));
        w->setProperty("DownPicture", m_down);
        w->setProperty("UpPicture", m_up);
        if (b.centered) {
            w->setProperty("FontSize", QStringLiteral("11"));
            w->setProperty("EnaPicture", makePicture(QSize(150, 40), QColor(200, 200, 200, 200), QColor(120, 120, 120)));
            w->setProperty("Enabled", qint16(-1));
        }
        w->setProperty("Caption", QStringLiteral("تحويل لباس"));

        QList<QPair<QString, QImage>> states;
        states << qMakePair(QStringLiteral("up"), w->grab().toImage());
        // (8,33) in a 150 x 40 picture lies inside the rounded border and below the gradient band,
        // so it holds the exact fill colour.
        QCOMPARE(QColor(states.last().second.pixel(8, 33)), QColor(40, 110, 200)); // the up picture
        QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
        states << qMakePair(QStringLiteral("held"), w->grab().toImage());
        QCOMPARE(QColor(states.last().second.pixel(8, 33)), QColor(230, 120, 30)); // the down picture
        QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(3, 3));
        if (b.centered) {
            w->setProperty("Selected", qint16(-1));
            states << qMakePair(QStringLiteral("selected"), w->grab().toImage());
            w->setProperty("Selected", qint16(0));
            // The window took the focus when shown, while the layer still
            // covered the face; the bold look comes with the next focus.
            w->clearFocus();
            w->activateWindow();
            w->setFocus();
            QTRY_VERIFY(part(w.get(), "lblCaption").value("bold").toBool());
            states << qMakePair(QStringLiteral("focused"), w->grab().toImage());
            w->setProperty("Enabled", qint16(0));
            states << qMakePair(QStringLiteral("disabled"), w->grab().toImage());
        }

        // Each cell adds 20 px across and 30 px down: each picture is drawn 10 px in from its
        // cell's left edge and 22 px down, with its state name on the baseline at y 15.
        const int cellW = w->width() + 20, cellH = w->height() + 30;
        QImage sheet(cellW * int(states.size()), cellH, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < states.size(); ++i) {
            p.drawImage(i * cellW + 10, 22, states[i].second);
            p.setPen(Qt::black);
            p.drawText(i * cellW + 10, 15, states[i].first);
        }
        p.end();
        // Written under SHOP_BINARY_DIR when that variable is set, otherwise under the system
        // temporary directory.
        const QString dir = qEnvironmentVariable("SHOP_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots/caption");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(sheet.save(dir + QLatin1Char('/') + buildName + QStringLiteral(".png")));
    }
};

// Creates the application object and runs the private slots in declaration order, so initTestCase
// runs before every test.
QTEST_MAIN(tst_CapButton)
#include "tst_capbutton.moc"
