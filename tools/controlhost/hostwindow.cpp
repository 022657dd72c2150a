/*
 * Builds the main window around a form and a script host that live elsewhere: a scroll area shows
 * the form, and docks hold the catalog's classes, a picker with the picked control's property grid
 * and method invoker, and the event log. The form's controlsChanged signal refills the picker and
 * resizes the form. The picked name goes to the grid through selectedControlChanged, and the
 * grid's control then decides which methods are listed and invoked. Methods are called through the
 * script engine's global object, so a call from the window converts arguments and reports failures
 * the same way a script does. The destructor detaches the form so the window never deletes it.
 */
#include "hostwindow.h"
#include "hostform.h"
#include "propertygrid.h"
#include "scriptbridge.h"
#include "scripthost.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace controlhost {

// Form and script are only referenced; every widget built here is parented to this window through
// its layouts and docks.
HostWindow::HostWindow(HostForm &form, ScriptHost &script, QWidget *parent)
    : QMainWindow(parent), m_form(form), m_script(script)
{
    setWindowTitle(tr("Control host"));

    m_area = new QScrollArea;
    m_area->setWidget(&form);
    // Not resizable, so the scroll area leaves the form at the size controlsChanged gives it and
    // shows scroll bars when the form outgrows the view.
    m_area->setWidgetResizable(false);
    // Starts at the same 900 by 600 that controlsChanged uses as the smallest bounds.
    form.resize(900, 600);
    setCentralWidget(m_area);

    // Classes.
    m_classes = new QTreeWidget;
    m_classes->setHeaderLabels({tr("ProgID"), tr("Class id"), tr("Library")});
    m_classes->setRootIsDecorated(false);
    // A double-click and the button both create from the tree's current item.
    connect(m_classes, &QTreeWidget::itemDoubleClicked, this, &HostWindow::createSelectedClass);
    auto *createButton = new QPushButton(tr("Create on form"));
    connect(createButton, &QPushButton::clicked, this, &HostWindow::createSelectedClass);
    auto *classesBox = new QWidget;
    auto *cl = new QVBoxLayout(classesBox);
    cl->addWidget(m_classes);
    cl->addWidget(createButton);
    auto *classesDock = new QDockWidget(tr("Classes"));
    // The object name tells the docks apart, which QMainWindow's saveState and restoreState need.
    classesDock->setObjectName(QStringLiteral("classes"));
    classesDock->setWidget(classesBox);
    addDockWidget(Qt::LeftDockWidgetArea, classesDock);

    // Properties and methods of the selected control.
    m_controlPicker = new QComboBox;
    // Fires on each change of the picked text; controlsChanged blocks it while it refills the
    // list.
    connect(m_controlPicker, &QComboBox::currentTextChanged, this, &HostWindow::selectedControlChanged);
    auto *removeButton = new QPushButton(tr("Remove"));
    connect(removeButton, &QPushButton::clicked, this, &HostWindow::removeSelected);
    m_grid = new PropertyGrid(form);
    // A refused grid edit shows in the status bar for 8 seconds instead of a dialog.
    connect(m_grid, &PropertyGrid::writeFailed, this, [this](const QString &m) { statusBar()->showMessage(m, 8000); });
    m_methods = new QComboBox;
    m_methods->setEditable(true); // dispatch members are typed by name
    m_arguments = new QLineEdit;
    // invokeMethod wraps this text in brackets and evaluates it as a JavaScript array literal.
    m_arguments->setPlaceholderText(tr("arguments, as in a script: 1, \"text\""));
    auto *invokeButton = new QPushButton(tr("Invoke"));
    connect(invokeButton, &QPushButton::clicked, this, &HostWindow::invokeMethod);
    connect(m_arguments, &QLineEdit::returnPressed, this, &HostWindow::invokeMethod);
    m_methods->setObjectName(QStringLiteral("methods"));
    m_arguments->setObjectName(QStringLiteral("arguments"));
    invokeButton->setObjectName(QStringLiteral("invoke"));
    m_result = new QLabel;
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setWordWrap(true);
    auto *propsBox = new QWidget;
    auto *pl = new QVBoxLayout(propsBox);
    auto *pickRow = new QHBoxLayout;
    pickRow->addWidget(m_controlPicker, 1);
    pickRow->addWidget(removeButton);
    pl->addLayout(pickRow);
    pl->addWidget(m_grid, 1);
    auto *methodForm = new QFormLayout;
    methodForm->addRow(tr("Method"), m_methods);
    methodForm->addRow(tr("Arguments"), m_arguments);
    pl->addLayout(methodForm);
    pl->addWidget(invokeButton);
    pl->addWidget(m_result);
    auto *propsDock = new QDockWidget(tr("Properties"));
    propsDock->setObjectName(QStringLiteral("properties"));
    propsDock->setWidget(propsBox);
    addDockWidget(Qt::RightDockWidgetArea, propsDock);

    // Event log.
    m_log = new QPlainTextEdit;
    m_log->setReadOnly(true);
    // Keeps at most 5000 lines; older lines drop off the top, also after the full rewrite below.
    m_log->setMaximumBlockCount(5000);
    // Lines logged before the window existed, for example by a form loaded at startup.
    for (const QString &line : script.eventLog())
        m_log->appendPlainText(line);
    // A line arrives when its event is raised and again once the handlers
    // changed by-reference values; the view catches up once per burst.
    connect(&script, &ScriptHost::logged, this, [this] {
        // Only the first signal of a burst arms the timer; later ones within the 30 ms are covered
        // by that same rewrite.
        if (m_logPending)
            return;
        m_logPending = true;
        QTimer::singleShot(30, this, [this] {
            m_logPending = false;
            // The whole view is rebuilt from the host's log rather than appended to, so it always
            // matches the host's list, however often a line was announced.
            m_log->setPlainText(m_script.eventLog().join(QLatin1Char('\n')));
            m_log->moveCursor(QTextCursor::End);
        });
    });
    // The grid is not refreshed on events: reading some properties has
    // effects (a metro button's BackColorUp copies the colour on screen
    // into the stored one), so values are read when the user asks.
    auto *refresh = new QPushButton(tr("Read again"));
    connect(refresh, &QPushButton::clicked, this, [this] { m_grid->refresh(); });
    pickRow->addWidget(refresh);
    auto *clearLog = new QPushButton(tr("Clear"));
    // Both are cleared: clearing only the view would bring the old lines back at the next rebuild
    // from eventLog().
    connect(clearLog, &QPushButton::clicked, this, [this] { m_script.clearEventLog(); m_log->clear(); });
    auto *logBox = new QWidget;
    auto *ll = new QVBoxLayout(logBox);
    ll->addWidget(m_log);
    ll->addWidget(clearLog, 0, Qt::AlignRight);
    auto *logDock = new QDockWidget(tr("Events"));
    logDock->setObjectName(QStringLiteral("events"));
    logDock->setWidget(logBox);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open form..."), this, &HostWindow::openForm);
    file->addAction(tr("&Save form..."), this, &HostWindow::saveForm);
    file->addSeparator();
    file->addAction(tr("&Run script..."), this, &HostWindow::runScript);
    file->addSeparator();
    file->addAction(tr("&Quit"), this, &QWidget::close);

    // Connected before the first controlsChanged call, which picks up controls a form file loaded
    // before the window was made.
    connect(&form, &HostForm::controlsChanged, this, &HostWindow::controlsChanged);
    fillClasses();
    controlsChanged();
    resize(1280, 820);
}

// The form usually lives on the caller's stack; without these two steps the scroll area would
// delete it as its child and it would be destroyed a second time.
HostWindow::~HostWindow()
{
    // The form belongs to the program, not to the window that shows it.
    m_area->takeWidget();
    m_form.setParent(nullptr);
}

void HostWindow::fillClasses()
{
    m_classes->clear();
    for (const ControlClassInfo &c : m_form.catalog().classes()) {
        // Only the library's file name is shown; the class description appears as the ProgID
        // cell's tooltip.
        auto *item = new QTreeWidgetItem({c.progId, c.classId, QFileInfo(c.libraryPath).fileName()});
        item->setToolTip(0, c.description);
        m_classes->addTopLevelItem(item);
    }
    m_classes->header()->resizeSections(QHeaderView::ResizeToContents);
    // Catalog problems are shown but do not stop the classes that did load from being listed.
    if (!m_form.catalog().problems().isEmpty())
        statusBar()->showMessage(m_form.catalog().problems().join(QStringLiteral("; ")));
}

void HostWindow::createSelectedClass()
{
    QTreeWidgetItem *item = m_classes->currentItem();
    if (!item)
        return;
    QString why;
    // Column 0 holds the ProgID; the empty name lets the form pick a free one, and the new control
    // is then made the picked one.
    if (QWidget *w = m_form.createControl(item->text(0), {}, &why))
        selectControl(m_form.nameOf(w));
    else
        QMessageBox::warning(this, tr("Create control"), why);
}

void HostWindow::controlsChanged()
{
    // The picked name is kept so the refill can restore it when that control still exists.
    const QString current = m_controlPicker->currentText();
    QSignalBlocker block(m_controlPicker);
    m_controlPicker->clear();
    m_controlPicker->addItems(m_form.controlNames());
    const int i = m_controlPicker->findText(current);
    // A vanished name falls back to the last entry; on an empty list count() - 1 is -1, which
    // leaves nothing picked.
    m_controlPicker->setCurrentIndex(i >= 0 ? i : m_controlPicker->count() - 1);
    block.unblock();
    // Called by hand because the blocker swallowed the signal for the refill.
    selectedControlChanged();
    // The form grows to hold its controls.
    QRect bounds(0, 0, 900, 600);
    for (const QString &n : m_form.controlNames())
        bounds |= m_form.control(n)->geometry().adjusted(0, 0, 20, 20);
    m_form.resize(bounds.size());
}

void HostWindow::selectControl(const QString &name)
{
    m_controlPicker->setCurrentText(name);
    // Called directly as well, since no signal fires when the name was already the current text.
    selectedControlChanged();
}

void HostWindow::selectedControlChanged()
{
    // Must come before fillMethods, which reads the control back from the grid.
    m_grid->setControl(m_form.control(m_controlPicker->currentText()));
    fillMethods();
}

void HostWindow::fillMethods()
{
    m_methods->clear();
    QWidget *w = m_grid->control();
    if (!w)
        return;
    const QMetaObject *mo = w->metaObject();
    QStringList names;
    // Starting at QWidget's method count skips what QWidget and QObject declare, so only the
    // control class's own methods are listed.
    for (int i = QWidget::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // Signals are not callable members here, and cloned entries, which Qt adds for parameters
        // with defaults, would only repeat a method.
        if (m.access() == QMetaMethod::Public && m.methodType() != QMetaMethod::Signal
            && !(m.attributes() & QMetaMethod::Cloned))
            names << QString::fromLatin1(m.methodSignature());
    }
    m_methods->addItems(names);
}

void HostWindow::invokeMethod()
{
    QWidget *w = m_grid->control();
    if (!w)
        return;
    // Drops the parameter list of a listed signature: "SetText(QString)" becomes "SetText"; a
    // typed bare name passes unchanged.
    const QString name = m_methods->currentText().section(QLatin1Char('('), 0, 0).trimmed();
    QJSEngine &engine = m_script.engine();
    // "1, \"text\"" is evaluated as [1, "text"], an empty field as []; a syntax error comes back
    // as an error value.
    const QJSValue args = engine.evaluate(QLatin1Char('[') + m_arguments->text() + QLatin1Char(']'));
    if (args.isError()) {
        m_result->setText(tr("Arguments: %1").arg(args.toString()));
        return;
    }
    // The same way a script calls it, so the window and scripts agree on
    // conversions and on what a failure looks like.
    QJSValue control = engine.globalObject().property(m_form.nameOf(w));
    QJSValue fn = control.property(name);
    QJSValue result;
    if (!fn.isCallable()) {
        // A failed property read keeps its own error; otherwise an Error is made so both cases are
        // reported by the one branch below.
        result = fn.isError() ? fn : engine.evaluate(QStringLiteral("new Error('%1 is no method')").arg(name));
    } else {
        QJSValueList list;
        // Array elements are copied by index into the call's argument list.
        for (int i = 0; i < args.property(QStringLiteral("length")).toInt(); ++i)
            list << args.property(quint32(i));
        result = fn.call(list);
    }
    // An exception left pending in the engine is taken as the result, so it is shown here rather
    // than surfacing in a later evaluation.
    if (engine.hasError())
        result = engine.catchError();
    if (result.isError())
        m_result->setText(tr("Failed: %1").arg(result.property(QStringLiteral("message")).toString()));
    else
        m_result->setText(tr("Result: %1").arg(result.isUndefined()
                                                   ? tr("(none)")
                                                   : engine.evaluate(QStringLiteral("JSON.stringify")).call({result}).toString()));
    // The grid is not refreshed on events, so a call that changed properties is shown by reading
    // them again here.
    m_grid->refresh();
}

void HostWindow::openForm()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open form"), {}, tr("Forms (*.form);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString why;
    if (!m_form.loadFromFile(path, &why))
        QMessageBox::warning(this, tr("Open form"), why);
}

void HostWindow::saveForm()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save form"), {}, tr("Forms (*.form)"));
    if (path.isEmpty())
        return;
    QString why;
    if (!m_form.saveToFile(path, &why))
        QMessageBox::warning(this, tr("Save form"), why);
}

void HostWindow::runScript()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Run script"), {}, tr("Scripts (*.js)"));
    if (path.isEmpty())
        return;
    if (!m_script.runFile(path))
        reportScriptError(m_script.errorText());
    // Reread even after a failed run, since the script may have changed properties before it
    // stopped.
    m_grid->refresh();
}

void HostWindow::reportScriptError(const QString &text)
{
    QMessageBox::warning(this, tr("Script"), text);
}

void HostWindow::removeSelected()
{
    // With nothing picked an empty name is passed; the result is not checked.
    m_form.removeControl(m_controlPicker->currentText());
}

} // namespace controlhost
