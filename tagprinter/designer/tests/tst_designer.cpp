// The label designer driven as the shop uses it: opened on a real embedded
// shop, objects moved and sized with the mouse and the keys, texts and fonts
// edited, undo and redo, saved, and the saved template printed by tagprinter
// through a real CUPS queue.
#include <QtTest>

#include "coverlabeljob.h"
#include "designerwindow.h"
#include "designscene.h"
#include "labeltesting.h"
#include "pagesetupdialog.h"
#include "propertypanel.h"

#include "report/designs.h"
#include "report/renderer.h"
#include "report/templatefile.h"
#include "shared/fonts.h"
#include "shared/registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace tagprinter;
using namespace tagprinter::designer;
using shop::report::Report;
using shop::report::TextObject;

namespace {

// The customers of the two orders added in initTestCase; kFirstCustomer belongs to order 1, the
// one the designer opens on with no arguments.
const QString kCustomer = QStringLiteral("مريم احمدي");
const QString kFirstCustomer = QStringLiteral("رضا کريمي");

// Removes every kind of whitespace, so text taken from a PDF, where spacing and line breaks can
// differ, compares letter for letter.
QString noSpace(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// True at the first pixel darker than mid-grey (a grey value under 128); a white or empty image
// gives false.
bool hasInk(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            if (line[x] < 128)
                return true;
    }
    return false;
}

/// Answers the next modal box the code under test opens with `button`, and
/// remembers its text.
class BoxAnswer : public QObject
{
public:
    // Polls every 20 ms for the active modal widget. A modal box runs its own event loop, so the
    // timer still fires while the code under test waits in it. Other modal windows are skipped,
    // and polling goes on until the object is destroyed, so seen counts every box answered.
    explicit BoxAnswer(QMessageBox::StandardButton button) : m_button(button)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            ++seen;
            box->button(m_button)->click();
        });
        m_timer.start();
    }
    QString text;
    int seen = 0;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

} // namespace

class TstDesigner : public QObject
{
    Q_OBJECT
private:
    labeltesting::ShopFolder m_shop;
    std::unique_ptr<labeltesting::LabelQueue> m_queue;
    // The user's registry store, where setServer writes the server name the programs read.
    shop::RegistryStore m_registry = shop::RegistryStore::user();

    // The key is deleted first, so an empty server leaves no SqlServerName value at all, which is
    // the case the "no server name" row needs.
    void setServer(const QString &server)
    {
        m_registry.deleteKey(settingKey());
        if (!server.isEmpty()) {
            QVERIFY(m_registry.createKey(settingKey()));
            QVERIFY(m_registry.setValue(settingKey(), QStringLiteral("SqlServerName"), server));
        }
    }

    /// The designer as tagprinternum opens it, on the test shop.
    std::unique_ptr<DesignerWindow> open(const QStringList &args, const QString &folder)
    {
        // Prepares the cover label from the arguments and folder as the program does. Returns
        // null, with the reason logged as a warning, when that fails or the window never becomes
        // exposed; callers QVERIFY the result. The window's file is the template name inside the
        // folder, whether or not that file exists yet.
        QString error;
        auto label = prepareCoverLabel(parseDesignArguments(args), folder, QCoreApplication::applicationDirPath(), &error);
        if (!label) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        auto w = std::make_unique<DesignerWindow>(label->report, label->data,
                                                  QDir(folder).filePath(shop::report::coverLabelTemplateName()));
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return {};
        return w;
    }

    // Gives -1 when no object on page 0 has the name.
    static int indexOf(DesignerWindow &w, const QString &name)
    {
        const auto &objects = w.document()->page(0).objects;
        for (int i = 0; i < objects.size(); ++i)
            if (objects.at(i).name == name)
                return i;
        return -1;
    }

    static QRectF geometry(DesignerWindow &w, const QString &name)
    {
        return w.document()->report().object(name)->geometry;
    }

    // The scene counts in millimetres, so an mm point maps straight to a viewport pixel at the
    // current zoom and scroll.
    static QPoint toView(DesignerWindow &w, const QPointF &mm)
    {
        return w.view()->mapFromScene(mm);
    }

    // Eight intermediate moves give the scene a real drag with motion events rather than a jump
    // from press to release.
    static void drag(DesignerWindow &w, const QPointF &fromMm, const QPointF &toMm)
    {
        QWidget *vp = w.view()->viewport();
        const QPoint from = toView(w, fromMm);
        const QPoint to = toView(w, toMm);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(vp, from + (to - from) * i / 8);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    }

    // Replaces the selection with this one object.
    static void select(DesignerWindow &w, const QString &name)
    {
        w.scene()->selectIndices({indexOf(w, name)});
    }

private slots:
    // The shop fonts go in first so the canvas, the preview and the printed pages draw with the
    // same faces. Both orders belong to year "03"; the queue is made once and shared by the tests.
    void initTestCase()
    {
        shop::installShopFonts();
        QVERIFY2(m_shop.isReady(), qPrintable(m_shop.error()));
        QVERIFY(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("1"), kFirstCustomer));
        QVERIFY(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("1234"), kCustomer));
        m_queue = std::make_unique<labeltesting::LabelQueue>(QStringLiteral("tst_designer"));
    }

    // Runs before every test, so each starts with the registry pointing at the test shop, whatever
    // programEndsWithTheReason left there.
    void init() { setServer(m_shop.serverLine()); }

    void opensTheBuiltInDesignOnOrderOne()
    {
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        QCOMPARE(w->document()->report(), shop::report::coverLabelDesign());
        QVERIFY(!w->document()->isModified());
        // The built-in design has five objects, each with its own item.
        QCOMPARE(w->scene()->itemCount(), 5);
        QCOMPARE(w->document()->data().text(0, QStringLiteral("FactorNumber")), QStringLiteral("1"));
        QCOMPARE(w->document()->data().text(0, QStringLiteral("CustomerName")), kFirstCustomer);
        QCOMPARE(w->document()->data().text(0, QStringLiteral("TedadKol")), QStringLiteral("1"));
        // The fields to insert are those of the order's data set.
        QStringList fields;
        for (int i = 0; i < w->properties()->insertFieldBox()->count(); ++i)
            fields << w->properties()->insertFieldBox()->itemText(i);
        for (const char *f : {"FactorNumber", "CustomerName", "FactorYear", "TedadKol"})
            QVERIFY2(fields.contains(QLatin1String(f)), f);
        QVERIFY(w->windowTitle().contains(QStringLiteral("CoverLabel.fr3")));
        QVERIFY(hasInk(w->previewImage()));
    }

    void opensTheTemplateOfTheWorkingFolder()
    {
        QTemporaryDir work;
        Report design = shop::report::coverLabelDesign();
        // A changed text and paper make the loaded template distinguishable from the built-in
        // design.
        design.setText(QStringLiteral("Memo1"), QStringLiteral("Receipt"));
        design.pages[0].paperSize = QSizeF(90, 40);
        QString error;
        QVERIFY2(shop::report::saveTemplate(design, work.filePath(QStringLiteral("CoverLabel.fr3")), &error),
                 qPrintable(error));
        auto w = open({QStringLiteral("1234"), QStringLiteral("3")}, work.path());
        QVERIFY(w);
        QCOMPARE(w->document()->report(), design);
        QCOMPARE(w->document()->data().text(0, QStringLiteral("FactorNumber")), QStringLiteral("1234"));
        QCOMPARE(w->document()->data().text(0, QStringLiteral("TedadKol")), QStringLiteral("3"));
        QVERIFY(!w->document()->isModified());
        // The preview shows the paper of the template.
        const QImage preview = w->previewImage();
        // The preview's width over its height must be within 0.05 of 90 / 40 = 2.25.
        QVERIFY(qAbs(double(preview.width()) / preview.height() - 90.0 / 40.0) < 0.05);
    }

    void moveByMouseSnapsToTheGrid_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPointF>("byMm");
        QTest::addColumn<QPointF>("expectedTopLeft");
        // Memo1 starts at (50, 9). Moving by (-10, 5) lands on (40, 14). With snap on, (-10.4,
        // 4.7) would give 39.6 and 13.7, which round to the same whole millimetres; with snap off
        // they stay.
        QTest::newRow("whole mm") << true << QPointF(-10, 5) << QPointF(40, 14);
        QTest::newRow("snapped") << true << QPointF(-10.4, 4.7) << QPointF(40, 14);
        QTest::newRow("free") << false << QPointF(-10.4, 4.7) << QPointF(39.6, 13.7);
    }
    void moveByMouseSnapsToTheGrid()
    {
        QFETCH(bool, snap);
        QFETCH(QPointF, byMm);
        QFETCH(QPointF, expectedTopLeft);
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        w->view()->setZoom(4.0);  // a view pixel well under the tenth of a millimetre checked below
        w->view()->centerOn(QPointF(60, 15));
        w->scene()->setSnapToGrid(snap);
        const QRectF before = geometry(*w, QStringLiteral("Memo1"));
        const QPointF grab = before.center();
        // A click on the box selects it, and the panel must follow the selection.
        QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {}, toView(*w, grab));
        QCOMPARE(w->scene()->selectedIndices(), QList<int>{indexOf(*w, QStringLiteral("Memo1"))});
        QCOMPARE(w->properties()->nameEdit()->text(), QStringLiteral("Memo1"));
        drag(*w, grab, grab + byMm);
        const QRectF after = geometry(*w, QStringLiteral("Memo1"));
        // 0.15 mm allows for the drop point being a whole view pixel.
        QVERIFY2(qAbs(after.x() - expectedTopLeft.x()) < 0.15 && qAbs(after.y() - expectedTopLeft.y()) < 0.15,
                 qPrintable(QStringLiteral("at %1, %2").arg(after.x()).arg(after.y())));
        QCOMPARE(after.size(), before.size());
        QVERIFY(w->document()->isModified());
        // The whole drag, with its eight moves, is a single undo step.
        QCOMPARE(w->document()->undoStack()->count(), 1);
        // The panel follows the move.
        QVERIFY(qAbs(w->properties()->geometryBox(0)->value() - after.x()) < 0.01);
        // Undo restores the document and the scene item, and the modified flag clears because the
        // stack is back at the opened state.
        w->action(QStringLiteral("undo"))->trigger();
        QCOMPARE(geometry(*w, QStringLiteral("Memo1")), before);
        QCOMPARE(w->scene()->item(indexOf(*w, QStringLiteral("Memo1")))->rectMm(), before);
        QVERIFY(!w->document()->isModified());
        w->action(QStringLiteral("redo"))->trigger();
        QCOMPARE(geometry(*w, QStringLiteral("Memo1")), after);
    }

    void resizeByMouseHandles_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("byMm");
        QTest::addColumn<QRectF>("expected");
        // Memo1 is (50, 9) 42 x 12.
        QTest::newRow("bottom right") << int(TextObjectItem::BottomRight) << QPointF(-5.2, 3) << QRectF(50, 9, 37, 15);
        QTest::newRow("left edge") << int(TextObjectItem::Left) << QPointF(2, 0) << QRectF(52, 9, 40, 12);
        QTest::newRow("top edge") << int(TextObjectItem::Top) << QPointF(0, -4) << QRectF(50, 5, 42, 16);
        QTest::newRow("never below 1 mm") << int(TextObjectItem::Right) << QPointF(-60, 0) << QRectF(50, 9, 1, 12);
    }
    void resizeByMouseHandles()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, byMm);
        QFETCH(QRectF, expected);
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        w->view()->setZoom(3.0);
        w->view()->centerOn(QPointF(60, 15));
        select(*w, QStringLiteral("Memo1"));
        TextObjectItem *item = w->scene()->item(indexOf(*w, QStringLiteral("Memo1")));
        // Checks that hit-testing finds the same handle before dragging, so a failure shows
        // whether the fault lies in hit-testing or in resizing.
        const QPointF at = item->handlePos(TextObjectItem::Handle(handle));
        QCOMPARE(int(item->handleAt(at)), handle);
        drag(*w, at, at + byMm);
        const QRectF r = geometry(*w, QStringLiteral("Memo1"));
        QVERIFY2(qAbs(r.x() - expected.x()) < 0.01 && qAbs(r.y() - expected.y()) < 0.01
                     && qAbs(r.width() - expected.width()) < 0.01 && qAbs(r.height() - expected.height()) < 0.01,
                 qPrintable(QStringLiteral("%1, %2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QCOMPARE(w->document()->undoStack()->count(), 1);
        w->document()->undoStack()->undo();
        QCOMPARE(geometry(*w, QStringLiteral("Memo1")), QRectF(50, 9, 42, 12));
    }

    void keysMoveSizeAndDelete_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QRectF>("expected");  // change of left, top, width, height
        QTest::addColumn<bool>("deletes");
        // A plain arrow moves by 1 mm, with Ctrl by 0.1 mm, and with Shift it grows the width or
        // height by 1 mm; Delete removes the selection.
        QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << QRectF(1, 0, 0, 0) << false;
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QRectF(0, -1, 0, 0) << false;
        QTest::newRow("fine left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << QRectF(-0.1, 0, 0, 0) << false;
        QTest::newRow("wider") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QRectF(0, 0, 1, 0) << false;
        QTest::newRow("lower") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << QRectF(0, 0, 0, 1) << false;
        QTest::newRow("delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << QRectF() << true;
    }
    void keysMoveSizeAndDelete()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QRectF, expected);
        QFETCH(bool, deletes);
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        const Report original = w->document()->report();
        // Two objects at once: both move, both go, in one undo step.
        w->scene()->selectIndices({indexOf(*w, QStringLiteral("Memo1")), indexOf(*w, QStringLiteral("Memo2"))});
        // The view needs focus for the key to reach the scene.
        w->view()->setFocus();
        QTest::keyClick(w->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (deletes) {
            QCOMPARE(w->scene()->itemCount(), 3);
            QVERIFY(!w->document()->report().object(QStringLiteral("Memo1")));
            QVERIFY(!w->document()->report().object(QStringLiteral("Memo2")));
        } else {
            for (const QString &name : {QStringLiteral("Memo1"), QStringLiteral("Memo2")}) {
                const QRectF was = original.object(name)->geometry;
                const QRectF want(was.x() + expected.x(), was.y() + expected.y(), was.width() + expected.width(),
                                  was.height() + expected.height());
                const QRectF now = geometry(*w, name);
                // The tolerance is tiny because key steps involve no pixel rounding, only adding
                // values such as 0.1.
                QVERIFY2(qAbs(now.x() - want.x()) < 1e-9 && qAbs(now.y() - want.y()) < 1e-9
                             && qAbs(now.width() - want.width()) < 1e-9 && qAbs(now.height() - want.height()) < 1e-9,
                         qPrintable(name));
            }
        }
        QCOMPARE(w->document()->undoStack()->count(), 1);
        QVERIFY(w->isWindowModified());
        w->document()->undoStack()->undo();
        // Undoing the single step restores both objects and their items, even after a deletion.
        QCOMPARE(w->document()->report(), original);
        QCOMPARE(w->scene()->itemCount(), 5);
    }

    void editTextFontAndField()
    {
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        PropertyPanel *panel = w->properties();
        select(*w, QStringLiteral("Memo2"));
        const QImage previewBefore = w->previewImage();

        QPlainTextEdit *text = panel->textEdit();
        text->setFocus();
        // Selecting all and typing replaces the whole text; the field reference then goes in at
        // the cursor, after "Count ".
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("Count "));
        panel->insertFieldBox()->setCurrentIndex(panel->insertFieldBox()->findText(QStringLiteral("TedadKol")));
        QTest::mouseClick(panel->insertFieldButton(), Qt::LeftButton);
        const QString want = QStringLiteral("Count [frxDBDataset1.\"TedadKol\"]");
        QCOMPARE(w->document()->report().object(QStringLiteral("Memo2"))->text, want);
        QCOMPARE(text->toPlainText(), want);
        // A letter typed and taken back leaves no step behind.
        const int stepsBefore = w->document()->undoStack()->count();
        // The test expects a letter typed and deleted again to leave the number of steps
        // unchanged.
        QTest::keyClick(text, Qt::Key_X);
        QTest::keyClick(text, Qt::Key_Backspace);
        QCOMPARE(w->document()->undoStack()->count(), stepsBefore);
        // Ctrl+Z in the text box undoes in the document's history (the
        // insertion), not in a history of the box's own.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->document()->report().object(QStringLiteral("Memo2"))->text, QStringLiteral("Count "));
        QCOMPARE(text->toPlainText(), QStringLiteral("Count "));
        // Uses the redo action's own shortcut, whatever key sequence the platform gives it.
        QTest::keySequence(text, w->action(QStringLiteral("redo"))->shortcut());
        QCOMPARE(w->document()->report().object(QStringLiteral("Memo2"))->text, want);

        panel->fontSizeBox()->setValue(30);
        panel->boldBox()->click();
        panel->fontBox()->lineEdit()->setText(QStringLiteral("B Titr"));
        QTest::keyClick(panel->fontBox()->lineEdit(), Qt::Key_Return);
        // setCurrentIndex does not emit activated, and the panel listens only to activated, so the
        // test emits it by hand.
        panel->alignBox()->setCurrentIndex(2);
        emit panel->alignBox()->activated(2);
        const TextObject &o = *w->document()->report().object(QStringLiteral("Memo2"));
        QCOMPARE(o.font.pointSize, 30.0);
        QVERIFY(o.font.bold);
        QCOMPARE(o.font.family, QStringLiteral("B Titr"));
        QCOMPARE(o.hAlign, shop::report::HAlign::Right);

        // The preview follows by itself, with the order's data.
        QTRY_VERIFY(w->previewImage() != previewBefore);
        // Typing was one step, not one per letter.
        const int steps = w->document()->undoStack()->count();
        // The limit covers the typing, the insertion and the font and alignment edits; with one
        // step per typed letter, "Count " alone would add six.
        QVERIFY2(steps <= 7, qPrintable(QString::number(steps)));
        // Undoing everything must give back the built-in design, and the panel must show its text
        // and its 20.25 pt size, which proves the panel follows the document.
        while (w->document()->undoStack()->canUndo())
            w->document()->undoStack()->undo();
        QCOMPARE(w->document()->report(), shop::report::coverLabelDesign());
        QCOMPARE(text->toPlainText(), QStringLiteral(": تعداد کل"));
        QCOMPARE(panel->fontSizeBox()->value(), 20.25);

        // Binding a box to a field, and a name already taken is refused.
        panel->dataFieldBox()->setCurrentIndex(panel->dataFieldBox()->findData(QStringLiteral("CustomerName")));
        // Emitted by hand for the same reason as the alignment above.
        emit panel->dataFieldBox()->activated(panel->dataFieldBox()->currentIndex());
        QCOMPARE(w->document()->report().object(QStringLiteral("Memo2"))->dataField, QStringLiteral("CustomerName"));
        QVERIFY(text->isReadOnly());
        // Memo1 already exists, so the rename is refused: Memo2 keeps its name and the editor
        // shows it again.
        panel->nameEdit()->setText(QStringLiteral("Memo1"));
        emit panel->nameEdit()->editingFinished();
        QVERIFY(w->document()->report().object(QStringLiteral("Memo2")));
        QCOMPARE(panel->nameEdit()->text(), QStringLiteral("Memo2"));
        panel->nameEdit()->setText(QStringLiteral("CountCaption"));
        emit panel->nameEdit()->editingFinished();
        QVERIFY(w->document()->report().object(QStringLiteral("CountCaption")));
    }

    void persianTextIsEditedRightToLeft()
    {
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        // addTextObject gives the new index, and focus must already be in the text editor.
        const int index = w->addTextObject();
        QPlainTextEdit *text = w->properties()->textEdit();
        QCOMPARE(QApplication::focusWidget(), text);
        // Letter by letter as a Persian keyboard sends them, and a word as an
        // input method commits it.
        const QString typed = QStringLiteral("تحويل");
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, text, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral(" فوري"));
        QApplication::sendEvent(text, &commit);
        const QString want = QStringLiteral("تحويل فوري");
        QCOMPARE(w->document()->page(0).objects.at(index).text, want);
        QCOMPARE(text->toPlainText(), want);
        // The cursor stays at the end; had refresh() set the text back at each letter, it would
        // have jumped to the start.
        QCOMPARE(text->textCursor().position(), int(want.size()));
        QCOMPARE(text->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(text->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
        // Home goes to the start of the word, which is on the right.
        QTest::keyClick(text, Qt::Key_Home);
        const QRect start = text->cursorRect();
        QTest::keyClick(text, Qt::Key_End);
        QVERIFY2(start.x() > text->cursorRect().x(), "the text runs from right to left");
        QVERIFY2(start.x() > text->viewport()->width() * 3 / 4, "and starts at the right edge");
    }

    void addDeleteUndoRedo()
    {
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        const Report original = w->document()->report();
        w->action(QStringLiteral("addText"))->trigger();
        QCOMPARE(w->scene()->itemCount(), 6);
        // The new object is Memo3, in Arial at 13 px, which is 9.75 pt, inside the first 100 x 50
        // mm, and it is selected at index 5.
        const TextObject added = w->document()->page(0).objects.last();
        QCOMPARE(added.name, QStringLiteral("Memo3"));
        QCOMPARE(added.font.family, QStringLiteral("Arial"));
        QCOMPARE(added.font.pointSize * 96 / 72, 13.0);
        QVERIFY(QRectF(0, 0, 100, 50).contains(added.geometry));
        QCOMPARE(w->scene()->selectedIndices(), QList<int>{5});

        // Deleting two objects keeps the order of the rest, with Memo3 still last.
        w->scene()->selectIndices({indexOf(*w, QStringLiteral("Memo1")), indexOf(*w, QStringLiteral("frxDBDataset1CustomerName"))});
        w->action(QStringLiteral("delete"))->trigger();
        QCOMPARE(w->scene()->itemCount(), 4);
        QStringList left;
        for (const TextObject &o : w->document()->page(0).objects)
            left << o.name;
        QCOMPARE(left, (QStringList{"frxDBDataset1FactorNumber", "Memo2", "frxDBDataset1TedadKol", "Memo3"}));

        // The first undo brings back the two deleted objects in their places; the second removes
        // Memo3 and clears the modified flag.
        w->action(QStringLiteral("undo"))->trigger();
        QCOMPARE(w->document()->page(0).objects.size(), 6);
        QCOMPARE(w->document()->page(0).objects.mid(0, 5), original.pages.at(0).objects);
        w->action(QStringLiteral("undo"))->trigger();
        QCOMPARE(w->document()->report(), original);
        QVERIFY(!w->document()->isModified());
        // After two redos the stack is at its top, so redo is disabled.
        w->action(QStringLiteral("redo"))->trigger();
        w->action(QStringLiteral("redo"))->trigger();
        QCOMPARE(w->scene()->itemCount(), 4);
        QVERIFY(!w->action(QStringLiteral("redo"))->isEnabled());
    }

    void pageSettingsAndNewPages()
    {
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        // The dialog turns the label and gives it margins.
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<PageSetupDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->paperBox()->currentData().toInt(), 256);
            d->orientationBox()->setCurrentIndex(1);
            emit d->orientationBox()->activated(1);
            QCOMPARE(d->widthBox()->value(), 100.0);  // already lies wide
            // Height 60 and a left margin of 5, on top of the 100 mm width the orientation gave.
            d->heightBox()->setValue(60);
            d->marginBox(0)->setValue(5);
            d->accept();
        });
        w->editPageSettings();
        const auto &page = w->document()->page(0);
        QCOMPARE(page.paperSize, QSizeF(100, 60));
        QCOMPARE(page.orientation, QPageLayout::Landscape);
        QCOMPARE(page.margins.left(), 5.0);
        // Objects keep their place from the margins' corner.
        QCOMPARE(w->scene()->item(indexOf(*w, QStringLiteral("Memo1")))->rectMm().topLeft(), QPointF(55, 9));
        // Aspect of 100 / 60, about 1.67, within 0.05.
        w->updatePreviewNow();
        QVERIFY(qAbs(double(w->previewImage().width()) / w->previewImage().height() - 100.0 / 60.0) < 0.05);
        // One undo reverts all the dialog's changes together.
        w->document()->undoStack()->undo();
        QCOMPARE(w->document()->report(), shop::report::coverLabelDesign());

        // A new page is A4 portrait with 10 mm margins and becomes the current page.
        w->action(QStringLiteral("addPage"))->trigger();
        QCOMPARE(w->document()->pageCount(), 2);
        QCOMPARE(w->scene()->currentPage(), 1);
        const auto &added = w->document()->page(1);
        QCOMPARE(added.paperSizeMm(), QSizeF(210, 297));
        QCOMPARE(added.paperSizeId, 9);
        QCOMPARE(added.orientation, QPageLayout::Portrait);
        QCOMPARE(added.marginsMm(), QMarginsF(10, 10, 10, 10));
        const int index = w->addTextObject();
        QCOMPARE(w->document()->page(1).objects.at(index).name, QStringLiteral("Memo3"));
        // The new object is placed inside the left margin.
        QVERIFY(w->scene()->item(index)->rectMm().left() >= 10);
        // Undo brings the page it changes into view.
        w->scene()->setCurrentPage(0);
        w->document()->undoStack()->undo();
        QCOMPARE(w->scene()->currentPage(), 1);
        QCOMPARE(w->scene()->itemCount(), 0);
        w->document()->undoStack()->redo();
        QCOMPARE(w->scene()->itemCount(), 1);
        // An A4 page chosen in the dialog gets A4's size.
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<PageSetupDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->paperBox()->setCurrentIndex(d->paperBox()->findData(11));
            emit d->paperBox()->activated(d->paperBox()->currentIndex());
            d->accept();
        });
        w->editPageSettings();
        QCOMPARE(w->document()->page(1).paperSizeMm(), QSizeF(148, 210));
        // Deleting page 1 returns to page 0 with its five items.
        w->action(QStringLiteral("deletePage"))->trigger();
        QCOMPARE(w->document()->pageCount(), 1);
        QCOMPARE(w->scene()->currentPage(), 0);
        QCOMPARE(w->scene()->itemCount(), 5);
    }

    void closeAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        // Cancel keeps the window open, Discard closes it without writing, Save writes the file
        // and closes.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
        QTest::newRow("save") << int(QMessageBox::Save) << true << true;
    }
    void closeAsksAboutUnsavedChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        const QString file = work.filePath(QStringLiteral("CoverLabel.fr3"));
        // Removing one object makes the document modified, so close() has to ask.
        w->document()->removeObjects(0, {0});
        // Made after the change and before close(), so it answers the question close() raises.
        BoxAnswer box{QMessageBox::StandardButton(answer)};
        QCOMPARE(w->close(), closes);
        QCOMPARE(box.seen, 1);
        QVERIFY(box.text.contains(QStringLiteral("CoverLabel.fr3")));
        QCOMPARE(w->isVisible(), !closes);
        // The temporary folder starts empty, so the file exists only when Save was chosen.
        QCOMPARE(QFileInfo::exists(file), saved);
        if (saved) {
            QString error;
            const auto reloaded = shop::report::loadTemplate(file, &error);
            QVERIFY2(reloaded, qPrintable(error));
            // The saved template holds four of the five objects.
            QCOMPARE(reloaded->pages.at(0).objects.size(), 4);
        }
    }

    void closesWithoutAskingWhenSaved()
    {
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        BoxAnswer box{QMessageBox::Cancel};
        w->document()->removeObjects(0, {0});
        // Undo returns to the opened state, so close() must not ask and nothing is written.
        w->document()->undoStack()->undo();  // back at the opened state
        QVERIFY(w->close());
        QCOMPARE(box.seen, 0);
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("CoverLabel.fr3"))));
    }

    void failedSaveSaysSoAndKeepsTheChanges()
    {
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        w->document()->removeObjects(0, {0});
        BoxAnswer box{QMessageBox::Ok};
        // The subfolder does not exist, so saving fails. The message must say so, and the document
        // stays modified with its path unchanged.
        QVERIFY(!w->saveAs(work.filePath(QStringLiteral("missing/CoverLabel.fr3"))));
        QCOMPARE(box.seen, 1);
        QVERIFY2(box.text.contains(QStringLiteral("not saved")), qPrintable(box.text));
        QVERIFY(w->document()->isModified());
        QCOMPARE(w->document()->filePath(), work.filePath(QStringLiteral("CoverLabel.fr3")));

        // Saved elsewhere, the designer goes on with that file.
        const QString other = work.filePath(QStringLiteral("Other.fr3"));
        // A save that works shows no box, since seen stays 1. It moves the document and title to
        // the new file and clears the modified flag, and the old name is never written.
        QVERIFY(w->saveAs(other));
        QCOMPARE(box.seen, 1);
        QCOMPARE(w->document()->filePath(), other);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Other.fr3")));
        QVERIFY(!w->document()->isModified());
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("CoverLabel.fr3"))));
    }

    // The whole round: designed, saved, opened again, and printed by the
    // print build through CUPS with the changes.
    void savedTemplatePrintsWithTheChanges()
    {
        QTemporaryDir work;
        QString file = work.filePath(QStringLiteral("CoverLabel.fr3"));
        {
            // The block destroys this window before the template is opened again.
            auto w = open({QStringLiteral("1234"), QStringLiteral("3")}, work.path());
            QVERIFY(w);
            // The count caption goes; the receipt caption takes its place
            // with a new text, bigger, in bold.
            select(*w, QStringLiteral("Memo2"));
            w->view()->setFocus();
            QTest::keyClick(w->view(), Qt::Key_Delete);
            select(*w, QStringLiteral("Memo1"));
            w->view()->setZoom(3.0);
            w->view()->centerOn(QPointF(60, 25));
            const QPointF grab = geometry(*w, QStringLiteral("Memo1")).center();
            // Memo1 moves from (50, 9) by (3, 29) to (53, 38).
            drag(*w, grab, grab + QPointF(3, 29));
            QCOMPARE(geometry(*w, QStringLiteral("Memo1")).topLeft(), QPointF(53, 38));
            w->properties()->textEdit()->selectAll();
            QTest::keyClicks(w->properties()->textEdit(), QStringLiteral("PIECES"));
            w->properties()->boldBox()->click();
            QVERIFY(w->save());
            QVERIFY(!w->document()->isModified());
            QVERIFY(!w->isWindowModified());
            QString error;
            const auto saved = shop::report::loadTemplate(file, &error);
            QVERIFY2(saved, qPrintable(error));
            // The file read back equals the document in memory.
            QCOMPARE(*saved, w->document()->report());
            QVERIFY(w->close());
        }
        // Opened again, the designer shows what was saved.
        {
            auto w = open({}, work.path());
            QVERIFY(w);
            QCOMPARE(w->scene()->itemCount(), 4);
            QCOMPARE(w->document()->report().object(QStringLiteral("Memo1"))->text, QStringLiteral("PIECES"));
            QVERIFY(w->document()->report().object(QStringLiteral("Memo1"))->font.bold);
        }

        LABELS_REQUIRE_QUEUE(*m_queue);
        m_queue->clear();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // PRINTER names the default CUPS destination for the child process, so the print program
        // sends its page to the test queue.
        env.insert(QStringLiteral("PRINTER"), m_queue->name());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tagprinter"),
                {QStringLiteral("1234"), QStringLiteral("3"), QStringLiteral("03")});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QString pdf = m_queue->waitForOutput();
        QVERIFY2(!pdf.isEmpty(), "nothing printed");
        const QString text = noSpace(labeltesting::pdfText(pdf));
        QVERIFY2(text.contains(QStringLiteral("PIECES")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1234")), qPrintable(text));
        QVERIFY2(!text.contains(noSpace(labeltesting::foldPersian(QStringLiteral("تعداد کل")))), qPrintable(text));
        QVERIFY2(!text.contains(noSpace(labeltesting::foldPersian(QStringLiteral("شماره قبض")))), qPrintable(text));
        constexpr int dpi = 200;
        const QImage page = labeltesting::pdfPage(pdf, dpi);
        // At 200 dpi Memo1's old box has no ink, its new area has some, and that ink starts no
        // further left than 52.5, just before the box's new left edge at 53.
        QVERIFY(labeltesting::inkRectMm(page, dpi, QRectF(50, 9, 42, 12)).isNull());
        const QRectF moved = labeltesting::inkRectMm(page, dpi, QRectF(50, 37, 50, 13));
        QVERIFY(!moved.isNull());
        QVERIFY2(moved.left() >= 52.5, qPrintable(QString::number(moved.left())));
    }

    void programEndsWithTheReason_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no server name") << false << QStringList{} << "SqlServerName";
        QTest::newRow("number not a number") << true << QStringList{"12a", "3"} << "'12a' is not a valid integer value";
        QTest::newRow("count not a number") << true << QStringList{"1234", "x"} << "'x' is not a valid integer value";
    }
    void programEndsWithTheReason()
    {
        QFETCH(bool, withServer);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        // Without a server the registry key is deleted, which the first row needs.
        setServer(withServer ? m_shop.serverLine() : QString());
        QTemporaryDir work;
        QProcess p;
        p.setWorkingDirectory(work.path());
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tagprinternum"), args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        const QString error = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(error.contains(expected), qPrintable(error));
        // A program that ends with an error leaves no template behind.
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("CoverLabel.fr3"))));
    }

    void programWaitsForTheUser()
    {
        QTemporaryDir work;
        QProcess p;
        p.setWorkingDirectory(work.path());
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tagprinternum"),
                {QStringLiteral("1234"), QStringLiteral("3")});
        QVERIFY(p.waitForStarted());
        // Still running after three seconds means the designer window is open, waiting for the
        // user; the process is then killed.
        QVERIFY2(!p.waitForFinished(3000), p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished();
    }

    // What the shop designs is what it gets: the canvas, showing the
    // order's data, draws the same faces, lines and places as the printed
    // page.
    void canvasMatchesThePrintedPage()
    {
        LABELS_REQUIRE_QUEUE(*m_queue);
        QTemporaryDir work;
        auto w = open({QStringLiteral("1234"), QStringLiteral("7")}, work.path());
        QVERIFY(w);
        // With data shown, the scene draws the order's values instead of the template's texts.
        w->action(QStringLiteral("showData"))->trigger();
        QVERIFY(w->scene()->showData());
        // An empty selection keeps selection marks off the rendered canvas.
        w->scene()->selectIndices({});
        constexpr int dpi = 200;
        const QSizeF paperMm = w->document()->page(0).paperSizeMm();
        // The canvas matches the printed page at 200 dpi: millimetres / 25.4 * 200, e.g. 100 mm
        // gives 787 px.
        QImage canvas(qRound(paperMm.width() / 25.4 * dpi), qRound(paperMm.height() / 25.4 * dpi), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            // Maps the paper's rectangle, in scene millimetres, onto the whole image.
            w->scene()->render(&p, QRectF(QPointF(0, 0), canvas.size()), QRectF(QPointF(0, 0), paperMm));
        }
        m_queue->clear();
        const auto printed = shop::report::print(w->document()->report(), &w->document()->data(), m_queue->name());
        QVERIFY2(printed.ok, qPrintable(printed.error));
        const QString pdf = m_queue->waitForOutput();
        QVERIFY(!pdf.isEmpty());
        const QImage page = labeltesting::pdfPage(pdf, dpi);
        const QString dir = qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/testhome/tst_designer/");
        // Both images are written before the comparison, so they can be inspected when it fails.
        canvas.save(dir + QStringLiteral("canvas.png"));
        page.save(dir + QStringLiteral("printed.png"));
        const double difference = labeltesting::inkDifference(canvas, page);
        // At most 3 % difference in ink is accepted.
        QVERIFY2(difference < 0.03, qPrintable(QStringLiteral("the canvas differs from the printed page by %1").arg(difference)));
    }

    void screenshot()
    {
        QTemporaryDir work;
        auto w = open({}, work.path());
        QVERIFY(w);
        w->resize(1180, 720);
        w->view()->setZoom(1.5);
        select(*w, QStringLiteral("frxDBDataset1CustomerName"));
        QTest::qWait(200);
        w->updatePreviewNow();
        const QImage shot = w->grab().toImage();
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/designer.png")));

        // The page with the order's data, a Persian text being typed, and
        // the page settings.
        w->action(QStringLiteral("showData"))->trigger();
        w->addTextObject();
        // Typed into the new object's text, letter by letter as in persianTextIsEditedRightToLeft.
        for (const QChar c : QStringLiteral("تحويل فوري"))
            QTest::sendKeyEvent(QTest::Click, w->properties()->textEdit(), Qt::Key(c.unicode()), QString(c), {});
        QVERIFY(w->grab().save(dir + QStringLiteral("/designer-data.png")));
        // A dialog for page 0, shown without a modal loop only to be grabbed.
        PageSetupDialog dialog(w->document()->page(0), w.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(dir + QStringLiteral("/page-settings.png")));
    }
};

QTEST_MAIN(TstDesigner)
#include "tst_designer.moc"
