/*
 * Main window of the label designer: it builds a DesignDocument for the report and wires it to the
 * design scene and view, a property panel and a preview of the current page drawn with the order's
 * data. The document's signals drive the title, the page list and the preview; the scene's
 * selection and page signals drive the property panel, the status bar and the page box. The
 * preview is redrawn on a short single-shot timer, so a run of edits paints once. execModal shows
 * the window modally and spins its own event loop until closeEvent accepts and emits closed.
 */
#include "designerwindow.h"

#include "designscene.h"
#include "pagesetupdialog.h"
#include "propertypanel.h"

#include "report/renderer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>

namespace tagprinter::designer {

using shop::report::Page;

DesignerWindow::DesignerWindow(shop::report::Report report, shop::report::DataSet data, const QString &filePath,
                               QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("DesignerWindow"));
    // The scene, page list and preview all read the current page, so a report without pages gets a
    // fresh A4 page before anything is built.
    if (report.pages.isEmpty())
        report.pages << DesignDocument::newPage(QStringLiteral("Page1"));
    // The document is a child of the window and is deleted with it.
    m_doc = new DesignDocument(std::move(report), std::move(data), filePath, this);
    m_scene = new DesignScene(m_doc, this);
    m_view = new DesignView(m_scene, this);
    m_view->setObjectName(QStringLiteral("designView"));
    setCentralWidget(m_view);

    m_properties = new PropertyPanel(m_doc, this);
    auto *propertyScroll = new QScrollArea(this);
    propertyScroll->setWidget(m_properties);
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setFrameShape(QFrame::NoFrame);
    propertyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width leaves room for the panel and a vertical scroll bar, so the horizontal
    // bar, which is turned off, is never needed.
    propertyScroll->setMinimumWidth(m_properties->sizeHint().width()
                                    + propertyScroll->verticalScrollBar()->sizeHint().width());
    auto *propertyDock = new QDockWidget(tr("Properties"), this);
    propertyDock->setObjectName(QStringLiteral("propertyDock"));
    propertyDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    propertyDock->setWidget(propertyScroll);
    addDockWidget(Qt::RightDockWidgetArea, propertyDock);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(120);
    m_preview->setStyleSheet(QStringLiteral("background: #8a8f96"));
    auto *previewDock = new QDockWidget(tr("Preview with the order's data"), this);
    previewDock->setObjectName(QStringLiteral("previewDock"));
    previewDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    previewDock->setWidget(m_preview);
    addDockWidget(Qt::BottomDockWidgetArea, previewDock);

    // Each start restarts the 120 ms countdown, so while the user types or drags, the preview is
    // painted once, 120 ms after the last change.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(120);
    connect(m_previewTimer, &QTimer::timeout, this, &DesignerWindow::showPreview);

    m_pages = new QComboBox(this);
    m_pages->setObjectName(QStringLiteral("pageBox"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setMinimumWidth(48);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    buildActions();

    // QTimer::start is overloaded; qOverload picks the form without an interval so that the 120 ms
    // set above applies.
    connect(m_doc, &DesignDocument::changed, m_previewTimer, qOverload<>(&QTimer::start));
    connect(m_doc, &DesignDocument::modifiedChanged, this, &DesignerWindow::updateTitle);
    connect(m_doc, &DesignDocument::filePathChanged, this, &DesignerWindow::updateTitle);
    connect(m_doc, &DesignDocument::pagesChanged, this, &DesignerWindow::updatePageList);
    connect(m_doc, &DesignDocument::pageSettingsChanged, this, &DesignerWindow::updatePageList);
    connect(m_scene, &DesignScene::selectedIndicesChanged, this, &DesignerWindow::selectionChanged);
    connect(m_scene, &DesignScene::currentPageChanged, this, [this](int page) {
        m_pages->setCurrentIndex(page);
        selectionChanged();
        m_previewTimer->start();
    });
    // activated is emitted only when the user picks an entry, not when updatePageList sets the
    // index, so refilling the box does not switch pages again.
    connect(m_pages, &QComboBox::activated, m_scene, &DesignScene::setCurrentPage);
    connect(m_view, &DesignView::zoomChanged, this,
            [this](double z) { m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(z * 100))); });

    m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100)));
    updatePageList();
    updateTitle();
    selectionChanged();
    resize(1180, 760);
    // The first image is drawn at once rather than after the timer, so the preview dock is never
    // empty at start.
    updatePreviewNow();
}

DesignerWindow::~DesignerWindow()
{
    // The document and scene are children and are destroyed after this body has run. Cutting their
    // connections first keeps any signal they send while being torn down from reaching the slots
    // of a window that is already half destroyed.
    m_scene->disconnect(this);
    m_doc->disconnect(this);
}

void DesignerWindow::buildActions()
{
    auto make = [this](const QString &name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        // Object names let action() find the actions again, for example to enable or disable
        // "delete" and "deletePage".
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    QAction *save = make(QStringLiteral("save"), tr("&Save"), QKeySequence::Save);
    connect(save, &QAction::triggered, this, &DesignerWindow::save);
    QAction *saveAsAction = make(QStringLiteral("saveAs"), tr("Save &as..."), QKeySequence::SaveAs);
    connect(saveAsAction, &QAction::triggered, this, &DesignerWindow::saveWithDialog);
    QAction *close = make(QStringLiteral("close"), tr("&Close"), QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);

    // Actions made by the stack enable themselves and take the name of the next step, as in "Undo
    // Change Memo1".
    QAction *undo = m_doc->undoStack()->createUndoAction(this, tr("&Undo"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction *redo = m_doc->undoStack()->createRedoAction(this, tr("&Redo"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcuts(QKeySequence::Redo);
    QAction *addText = make(QStringLiteral("addText"), tr("Add &text"), QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(addText, &QAction::triggered, this, &DesignerWindow::addTextObject);
    QAction *remove = make(QStringLiteral("delete"), tr("&Delete"), QKeySequence::Delete);
    // Delete belongs to the page: in a text box it deletes a letter.
    remove->setShortcutContext(Qt::WidgetShortcut);
    // A widget-context shortcut fires only from a widget that holds the action, so the action is
    // added to the view.
    m_view->addAction(remove);
    connect(remove, &QAction::triggered, this, &DesignerWindow::deleteSelection);
    QAction *selectAll = make(QStringLiteral("selectAll"), tr("Select &all"), QKeySequence::SelectAll);
    // Ctrl+A also stays with the page, so in the text field it still selects the text.
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    m_view->addAction(selectAll);
    connect(selectAll, &QAction::triggered, this, [this] {
        QList<int> all;
        // Selects every item index the scene reports, from 0 to itemCount() - 1.
        for (int i = 0; i < m_scene->itemCount(); ++i)
            all << i;
        m_scene->selectIndices(all);
    });

    QAction *pageSettings = make(QStringLiteral("pageSettings"), tr("Page &settings..."));
    connect(pageSettings, &QAction::triggered, this, &DesignerWindow::editPageSettings);
    QAction *addPageAction = make(QStringLiteral("addPage"), tr("&Add page"));
    connect(addPageAction, &QAction::triggered, this, &DesignerWindow::addPage);
    QAction *removePage = make(QStringLiteral("deletePage"), tr("&Delete page"));
    // removePage refuses to delete the last page; updatePageList also disables this action then.
    connect(removePage, &QAction::triggered, this, [this] { m_doc->removePage(m_scene->currentPage()); });

    QAction *zoomIn = make(QStringLiteral("zoomIn"), tr("Zoom &in"), QKeySequence::ZoomIn);
    // Zoom steps by 1.25 in either direction, so one step in and one step out return to the same
    // zoom factor.
    connect(zoomIn, &QAction::triggered, this, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    QAction *zoomOut = make(QStringLiteral("zoomOut"), tr("Zoom &out"), QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    QAction *trueSize = make(QStringLiteral("trueSize"), tr("&True size"), QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(trueSize, &QAction::triggered, this, [this] { m_view->setZoom(1.0); });
    QAction *showData = make(QStringLiteral("showData"), tr("Show the order's &data"));
    showData->setCheckable(true);
    connect(showData, &QAction::toggled, m_scene, &DesignScene::setShowData);
    QAction *snap = make(QStringLiteral("snap"), tr("Snap to the &millimetre grid"));
    snap->setCheckable(true);
    // The box is checked from the scene's state before the connection exists, so no toggle is sent
    // back to the scene.
    snap->setChecked(m_scene->snapToGrid());
    connect(snap, &QAction::toggled, m_scene, &DesignScene::setSnapToGrid);

    const auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p, nullptr, this); };
    save->setIcon(icon(QStyle::SP_DialogSaveButton));
    undo->setIcon(icon(QStyle::SP_ArrowBack));
    redo->setIcon(icon(QStyle::SP_ArrowForward));
    addText->setIcon(icon(QStyle::SP_FileIcon));
    remove->setIcon(icon(QStyle::SP_TrashIcon));
    pageSettings->setIcon(icon(QStyle::SP_FileDialogDetailedView));

    // Short toolbar labels, so the bar fits beside the page list.
    // The undo actions' texts name the step ("Undo Edit text"); too long
    // for a toolbar button.
    undo->setIconText(tr("Undo"));
    redo->setIconText(tr("Redo"));
    zoomOut->setIconText(QStringLiteral("\u2212"));
    zoomIn->setIconText(QStringLiteral("+"));
    pageSettings->setIconText(tr("Page"));
    showData->setIconText(tr("Data"));
    snap->setIconText(tr("Snap"));

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addActions({save, saveAsAction});
    file->addSeparator();
    file->addAction(close);
    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    edit->addActions({undo, redo});
    edit->addSeparator();
    edit->addActions({addText, remove, selectAll});
    QMenu *page = menuBar()->addMenu(tr("&Page"));
    page->addActions({pageSettings, addPageAction, removePage});
    QMenu *view = menuBar()->addMenu(tr("&View"));
    view->addActions({zoomIn, zoomOut, trueSize});
    view->addSeparator();
    view->addActions({showData, snap});

    QToolBar *bar = addToolBar(tr("Design"));
    bar->setObjectName(QStringLiteral("designToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addActions({save, undo, redo});
    bar->addSeparator();
    bar->addActions({addText, remove});
    bar->addSeparator();
    bar->addWidget(m_pages);
    bar->addAction(pageSettings);
    bar->addSeparator();
    bar->addAction(zoomOut);
    bar->addWidget(m_zoomLabel);
    bar->addAction(zoomIn);
    bar->addSeparator();
    bar->addActions({showData, snap});
}

QAction *DesignerWindow::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void DesignerWindow::execModal()
{
    // m_closed is reset here and set only in an accepted closeEvent.
    m_closed = false;
    setWindowModality(Qt::ApplicationModal);
    show();
    m_view->setFocus();
    // If the window was already closed while it was shown or focused, closed was emitted before
    // the loop was connected and the loop would never quit; so it returns here.
    if (m_closed)
        return;
    QEventLoop loop;
    connect(this, &DesignerWindow::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

void DesignerWindow::updateTitle()
{
    const QString file = QFileInfo(m_doc->filePath()).fileName();
    // "[*]" is where Qt shows the modified mark once setWindowModified(true) is called; with no
    // file the title reads "Untitled[*] - Label designer".
    setWindowTitle(tr("%1[*] - Label designer").arg(file.isEmpty() ? tr("Untitled") : file));
    setWindowModified(m_doc->isModified());
}

void DesignerWindow::updatePageList()
{
    // The box is rebuilt from scratch each time, so it always matches the document's pages after
    // an add, a delete or a change of paper size.
    m_pages->clear();
    for (int i = 0; i < m_doc->pageCount(); ++i) {
        const Page &p = m_doc->page(i);
        const QSizeF mm = p.paperSizeMm();
        // The C locale always writes '.', and 'g' with five significant digits drops trailing
        // zeros: "Page1  210 x 297 mm".
        m_pages->addItem(QStringLiteral("%1  %2 x %3 mm")
                             .arg(p.name.isEmpty() ? tr("Page %1").arg(i + 1) : p.name)
                             .arg(QLocale::c().toString(mm.width(), 'g', 5))
                             .arg(QLocale::c().toString(mm.height(), 'g', 5)));
    }
    m_pages->setCurrentIndex(m_scene->currentPage());
    if (QAction *a = action(QStringLiteral("deletePage")))
        a->setEnabled(m_doc->pageCount() > 1);
}

void DesignerWindow::selectionChanged()
{
    const QList<int> selected = m_scene->selectedIndices();
    // The property panel edits one object or none; -1 means no single object when zero or several
    // are selected.
    m_properties->setObject(m_scene->currentPage(), selected.size() == 1 ? selected.first() : -1);
    if (QAction *a = action(QStringLiteral("delete")))
        a->setEnabled(!selected.isEmpty());
    if (selected.size() > 1)
        statusBar()->showMessage(tr("%n objects selected", nullptr, int(selected.size())));
    else
        statusBar()->clearMessage();
}

void DesignerWindow::updatePreviewNow()
{
    m_previewTimer->stop();
    showPreview();
}

void DesignerWindow::showPreview()
{
    // paperSizeMm may come out empty; nothing is drawn then, and the old pixmap stays.
    const Page &page = m_doc->page(m_scene->currentPage());
    const QSizeF mm = page.paperSizeMm();
    if (mm.isEmpty())
        return;
    // As large as the preview allows, the label's proportions kept.
    const QSize room = m_preview->size() - QSize(16, 16);
    // Scale in pixels per millimetre, held between 1 and 12. For example, a 100 x 40 mm label in a
    // 400 x 136 preview leaves a room of 384 x 120; min(3.84, 3.0) gives 3.0, so the image is 300
    // x 120 at a ratio of 1.
    const double pxPerMm = qBound(1.0, qMin(room.width() / mm.width(), room.height() / mm.height()), 12.0);
    // The image is drawn in device pixels and tagged with the ratio, so it stays sharp on
    // high-density screens.
    const double ratio = m_preview->devicePixelRatioF();
    QImage img(qMax(1, qRound(mm.width() * pxPerMm * ratio)), qMax(1, qRound(mm.height() * pxPerMm * ratio)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // After this scale, one painter unit is one millimetre, so paintPage draws the page in
        // millimetres.
        p.scale(pxPerMm * ratio, pxPerMm * ratio);
        shop::report::paintPage(p, page, &m_doc->data(), 0);
    }
    m_previewImage = img;
    QPixmap pixmap = QPixmap::fromImage(img);
    pixmap.setDevicePixelRatio(ratio);
    m_preview->setPixmap(pixmap);
}

void DesignerWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The scale depends on the dock's size, so a resize brings a redraw once the resizing settles.
    m_previewTimer->start();
}

bool DesignerWindow::save()
{
    // A document with no file yet goes through the file dialog instead.
    if (m_doc->filePath().isEmpty())
        return saveWithDialog();
    QString error;
    if (!m_doc->save(&error)) {
        showSaveError(error);
        return false;
    }
    statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(m_doc->filePath())), 4000);
    return true;
}

bool DesignerWindow::saveAs(const QString &path)
{
    QString error;
    if (!m_doc->saveAs(path, &error)) {
        showSaveError(error);
        return false;
    }
    statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)), 4000);
    return true;
}

bool DesignerWindow::saveWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save the template as"), m_doc->filePath(),
                                                      tr("Label templates (*.fr3);;All files (*)"));
    // An empty path means the dialog was cancelled; false keeps the window open when closing.
    if (path.isEmpty())
        return false;
    return saveAs(path);
}

void DesignerWindow::showSaveError(const QString &error)
{
    QMessageBox::warning(this, windowTitle(), tr("The template was not saved.\n\n%1").arg(error));
}

int DesignerWindow::addTextObject()
{
    const int page = m_scene->currentPage();
    const QRectF paper(QPointF(0, 0), m_doc->page(page).paperSizeMm());
    const QRectF inner = paper.marginsRemoved(m_doc->page(page).marginsMm());
    // A new box is 40 x 10 mm, shrunk to the area inside the margins when that is smaller.
    QSizeF size(qMin(40.0, inner.width()), qMin(10.0, inner.height()));
    // Where the user is looking, kept on the paper and on the grid.
    QPointF centre = m_view->mapToScene(m_view->viewport()->rect().center());
    QPointF topLeft(qBound(inner.left(), centre.x() - size.width() / 2, inner.right() - size.width()),
                    qBound(inner.top(), centre.y() - size.height() / 2, inner.bottom() - size.height()));
    // Snapping comes after bounding, so the box lands on the grid near the spot that was kept on
    // the paper.
    topLeft = QPointF(m_scene->snapX(topLeft.x()), m_scene->snapY(topLeft.y()));
    const QString name = m_doc->uniqueObjectName(QStringLiteral("Memo"));
    const int index = m_doc->addObject(
        page, DesignDocument::newTextObject(name, m_doc->geometryFromMm(page, QRectF(topLeft, size))));
    m_scene->selectIndices({index});
    // Focus goes to the text field so that typing right away fills the new object's text.
    m_properties->textEdit()->setFocus();
    return index;
}

void DesignerWindow::deleteSelection()
{
    m_doc->removeObjects(m_scene->currentPage(), m_scene->selectedIndices());
}

void DesignerWindow::editPageSettings()
{
    PageSetupDialog dialog(m_doc->page(m_scene->currentPage()), this);
    // changePageSettings keeps the page's objects and adds no step when nothing changed.
    if (dialog.exec() == QDialog::Accepted)
        m_doc->changePageSettings(m_scene->currentPage(), dialog.page());
}

void DesignerWindow::addPage()
{
    // Named from the count before adding: a report with one page gets "Page2".
    const int index = m_doc->addPage(DesignDocument::newPage(tr("Page%1").arg(m_doc->pageCount() + 1)));
    m_scene->setCurrentPage(index);
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    if (m_doc->isModified()) {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        tr("The label has changes that are not saved. Save them to %1?")
                            .arg(QDir::toNativeSeparators(m_doc->filePath())),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("unsavedChangesBox"));
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        // Cancel, or a save that fails or whose dialog is cancelled, keeps the window open with
        // its changes.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save())) {
            event->ignore();
            return;
        }
    }
    m_closed = true;
    event->accept();
    // closed ends the event loop in execModal, and only an accepted close sends it.
    emit closed();
}

} // namespace tagprinter::designer
