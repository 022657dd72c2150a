// The Designer plugin collection loaded as Designer loads it: every control
// class offered with its icon, created through the collection, and a form
// with shop controls written to .ui and read back through the plugin.
#include <QBuffer>
#include <QPluginLoader>
#include <QXmlStreamReader>
#include <QtDesigner/QFormBuilder>
#include <QtTest>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace {
// The plugin folder under the build tree that SHOP_BINARY_DIR names; when that variable is unset
// the path is just "/bin/designer".
QString pluginDir() { return qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/bin/designer"); }
}

// initTestCase loads the plugin once and keeps its widget list. The other tests look up entries in
// that list by class name.
class TestDesignerPlugin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void offersEveryControl_data();
    void offersEveryControl();
    void onlyControls();
    void formKeepsProperties();

private:
    // Linear search by name(), which is the class name; it returns null when no entry matches.
    QDesignerCustomWidgetInterface *widget(const QString &name) const;
    // The pointers belong to the plugin's collection, which stays loaded because destroying a
    // QPluginLoader does not unload its plugin.
    QList<QDesignerCustomWidgetInterface *> m_widgets;
};

void TestDesignerPlugin::initTestCase()
{
    QPluginLoader loader(pluginDir() + QStringLiteral("/libshopcontrolsplugin.so"));
    QObject *instance = loader.instance();
    QVERIFY2(instance, qPrintable(loader.errorString()));
    // The cast succeeds only because the collection declares the interface with Q_INTERFACES.
    auto *collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(instance);
    QVERIFY(collection);
    m_widgets = collection->customWidgets();
}

QDesignerCustomWidgetInterface *TestDesignerPlugin::widget(const QString &name) const
{
    for (QDesignerCustomWidgetInterface *w : m_widgets)
        if (w->name() == name)
            return w;
    return nullptr;
}

// Each row gives a class name, its ProgID, the header uic should include and the widget box name.
// The two resizing caption builds share a class name apart from the namespace, so only their
// header and display name tell them apart.
void TestDesignerPlugin::offersEveryControl_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("progId");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("displayName");
    QTest::newRow("metro") << "btnMetroStyle" << "TyMetroButtons.btnMetroStyle" << "btnmetrostyle.h" << "btnMetroStyle";
    QTest::newRow("caption") << "TyCapButton::capButton" << "TyCapButton.capButton" << "capbutton.h" << "capButton";
    QTest::newRow("caption resize") << "TyCapButtonResize::capButtonResize" << "TyCapButtonResize.capButtonResize"
                                    << "capbuttonresize.h" << "capButtonResize";
    // displayNameOf turns "TyCapButtonResizeCenter" into "c" + "apButtonResizeCenter".
    QTest::newRow("caption centred") << "TyCapButtonResizeCenter::capButtonResize" << "TyCapButtonResizeCenter.capButtonResize"
                                     << "capbuttonresizecenter.h" << "capButtonResizeCenter";
    QTest::newRow("XP-style") << "XPStyleButton" << "xpskinbtn.XPStyleButton" << "xpstylebutton.h" << "XPStyleButton";
    QTest::newRow("printer list") << "PrinterListCtrl" << "PrnRosterCtrl.PrinterListCtrl.1" << "printerlistctrl.h" << "PrinterListCtrl";
}

void TestDesignerPlugin::offersEveryControl()
{
    QFETCH(QString, className);
    QFETCH(QString, progId);
    QFETCH(QString, header);
    QFETCH(QString, displayName);
    QDesignerCustomWidgetInterface *w = widget(className);
    QVERIFY2(w, qPrintable(className + QStringLiteral(" is not offered")));
    QCOMPARE(w->group(), QStringLiteral("Shop controls"));
    QCOMPARE(w->includeFile(), header);
    // Tool tip and what's-this tell the control's own description, and the
    // what's-this also how a host names it.
    QVERIFY2(!w->toolTip().isEmpty() && w->toolTip() != progId, qPrintable(w->toolTip()));
    // whatsThis HTML-escapes the description, so the escaped tool tip is what it must contain.
    QVERIFY(w->whatsThis().contains(w->toolTip().toHtmlEscaped()));
    QVERIFY(w->whatsThis().contains(progId));
    QVERIFY(!w->isContainer());

    // The icon shows something: not a blank square.
    const QImage icon = w->icon().pixmap(32, 32).toImage();
    QVERIFY(!icon.isNull());
    const QString shots = qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/screenshots/designer");
    QDir().mkpath(shots);
    // A 128-pixel copy is saved under the ProgID's name for looking at by eye; a failed save does
    // not fail the test.
    icon.scaled(128, 128).save(shots + QLatin1Char('/') + progId + QStringLiteral(".png"));
    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            colours.insert(icon.pixel(x, y));
    // A transparent fill plus one flat colour gives only 2 distinct pixels, so more than 2 shows
    // the icon actually has a drawn picture.
    QVERIFY2(colours.size() > 2, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));

    // The widget Designer places is the control itself.
    QWidget parent;
    // The parent owns the created control and deletes it when the test returns.
    QWidget *created = w->createWidget(&parent);
    QVERIFY(created);
    QCOMPARE(QString::fromLatin1(created->metaObject()->className()), className);
    QCOMPARE(created->parentWidget(), &parent);

    // The widget box entry names the class and gives the control's own size.
    QXmlStreamReader xml(w->domXml());
    bool found = false;
    int width = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("ui")) {
            // The name the widget box shows; the class names of two caption
            // builds differ only in a namespace the box cuts away.
            QCOMPARE(xml.attributes().value(QLatin1String("displayname")).toString(), displayName);
        } else if (xml.name() == QLatin1String("widget")) {
            QCOMPARE(xml.attributes().value(QLatin1String("class")).toString(), className);
            found = true;
        } else if (xml.name() == QLatin1String("width")) {
            // readElementText consumes up to the closing tag. Only the width is read; the height
            // is not checked.
            width = xml.readElementText().toInt();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The width in domXml comes from a sample created without a parent, so it has to equal the
    // default width of a control created from the same factory.
    QCOMPARE(width, created->width());
    QVERIFY(found);
}

void TestDesignerPlugin::onlyControls()
{
    // The printer list's property page is a dialog of the control, not a
    // control for a form.
    QVERIFY(!widget(QStringLiteral("PLCPropPageDlg")));
    QStringList names;
    for (QDesignerCustomWidgetInterface *w : m_widgets)
        names << w->name();
    names.sort();
    // Duplicate class names would make the set smaller than the list.
    QCOMPARE(names.size(), int(QSet<QString>(names.begin(), names.end()).size()));
}

// Builds a form with two shop controls, saves it as .ui and loads it back through the plugin, then
// checks that class, properties and position survive.
void TestDesignerPlugin::formKeepsProperties()
{
    QWidget form;
    form.setObjectName(QStringLiteral("Form"));
    // Both classes must be offered; offersEveryControl checks each of them by its row.
    QWidget *metro = widget(QStringLiteral("btnMetroStyle"))->createWidget(&form);
    metro->setObjectName(QStringLiteral("btnPrint"));
    metro->setProperty("Caption", QStringLiteral("Print"));
    metro->setProperty("BackColorUp", quint32(0x00B48246));
    QWidget *xp = widget(QStringLiteral("XPStyleButton"))->createWidget(&form);
    xp->setObjectName(QStringLiteral("cmdSave"));
    xp->setProperty("Caption", QStringLiteral("&Save"));
    xp->setProperty("Font", QFont(QStringLiteral("Titr"), 12));
    xp->move(10, 200);

    QFormBuilder writer;
    QBuffer ui;
    ui.open(QIODevice::WriteOnly);
    writer.save(&ui, &form);
    const QString text = QString::fromUtf8(ui.data());
    QVERIFY2(text.contains(QLatin1String("<widget class=\"btnMetroStyle\" name=\"btnPrint\">")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<property name=\"Caption\">")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<property name=\"BackColorUp\">")), qPrintable(text));

    QFormBuilder reader;
    // Without this plugin path the form builder could not create the shop classes.
    reader.setPluginPath({pluginDir()});
    ui.close();
    // Closing and reopening the buffer keeps its data and moves the read position back to the
    // start.
    ui.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> loaded(reader.load(&ui));
    QVERIFY2(loaded, qPrintable(reader.errorString()));
    QWidget *metro2 = loaded->findChild<QWidget *>(QStringLiteral("btnPrint"));
    QWidget *xp2 = loaded->findChild<QWidget *>(QStringLiteral("cmdSave"));
    QVERIFY(metro2 && xp2);
    QCOMPARE(QString::fromLatin1(metro2->metaObject()->className()), QStringLiteral("btnMetroStyle"));
    QCOMPARE(metro2->property("Caption").toString(), QStringLiteral("Print"));
    // The colour goes in as a quint32 and is compared as an unsigned value after loading.
    QCOMPARE(metro2->property("BackColorUp").toUInt(), 0x00B48246u);
    QCOMPARE(xp2->property("Caption").toString(), QStringLiteral("&Save"));
    QCOMPARE(xp2->property("Font").value<QFont>().family(), QStringLiteral("Titr"));
    QCOMPARE(xp2->property("Font").value<QFont>().pointSize(), 12);
    // The position is stored through the geometry property.
    QCOMPARE(xp2->pos(), QPoint(10, 200));
}

QTEST_MAIN(TestDesignerPlugin)
#include "tst_designerplugin.moc"
