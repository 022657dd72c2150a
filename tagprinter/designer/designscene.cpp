/*
 * Draws the document's current page at a scale of one scene unit per millimetre: a paper item at
 * the bottom shows the sheet, margins and grid, and above it there is one text-object item per
 * object on that page. The items are rebuilt whenever the page or its list of objects changes.
 * Items follow mouse drags and handle resizes on their own, and the scene then sends every changed
 * rectangle to the document in one call with an undo title. The document's signals then bring the
 * items back in line. The view turns zoom, arrow keys, Delete and Ctrl+wheel into scene and
 * document calls. m_rebuilding keeps each rebuild or programmatic selection to a single
 * selectedIndicesChanged.
 */
#include "designscene.h"

#include "report/renderer.h"

#include <QGraphicsSceneMouseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>
#include <cmath>

namespace tagprinter::designer {

using shop::report::TextObject;

namespace {

// Half the side of a resize handle in device pixels. handleHalfMm converts it through mmPerPixel,
// so handles keep their screen size at every zoom.
constexpr double kHandleHalfPx = 3.5;
// Smallest width or height in mm that a mouse resize or a keyboard resize can leave.
constexpr double kSmallestSizeMm = 1.0;

// Rectangles within half a micrometre count as equal, so rounding noise between an item and the
// document is not taken as an edit.
bool sameRect(const QRectF &a, const QRectF &b)
{
    constexpr double eps = 0.0005;
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps && std::abs(a.width() - b.width()) < eps
        && std::abs(a.height() - b.height()) < eps;
}

} // namespace

// ---------------------------------------------------------------- PaperItem

PaperItem::PaperItem(DesignScene *scene) : m_scene(scene)
{
    // Sits under every text item and takes no mouse buttons, so a press on the paper starts the
    // view's rubber band.
    setZValue(-1);
    setAcceptedMouseButtons(Qt::NoButton);
}

// The shadow is drawn 0.8 mm down and right, inside this extra 1.5 mm.
QRectF PaperItem::boundingRect() const
{
    // Room for the shadow.
    return m_rect.adjusted(0, 0, 1.5, 1.5);
}

// Must run after the page or its paper size changes. prepareGeometryChange comes before m_rect
// changes so the scene forgets the old bounds.
void PaperItem::updateFromPage()
{
    prepareGeometryChange();
    m_rect = QRectF(QPointF(0, 0), m_scene->document()->page(m_scene->currentPage()).paperSizeMm());
    update();
}

void PaperItem::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    const auto &page = m_scene->document()->page(m_scene->currentPage());
    p->fillRect(m_rect.translated(0.8, 0.8), QColor(0, 0, 0, 70));
    p->fillRect(m_rect, Qt::white);

    const QMarginsF m = page.marginsMm();
    const QRectF inner = m_rect.marginsRemoved(m);
    // A grid line per 5 mm is dense enough to place by eye without hiding the
    // text; the snap itself runs on the finer grid step.
    const double pxPerMm = 1.0 / m_scene->mmPerPixel();
    // 5 mm lines when 5 mm spans at least 12 device pixels, else 10 mm. At 96 dpi and 100 % zoom,
    // 5 mm is about 18.9 px, so the step is 5. At 25 % zoom it is about 4.7 px, so the step is 10.
    const double step = pxPerMm * 5 >= 12 ? 5.0 : 10.0;
    // Width 0 is a cosmetic pen: one device pixel at any zoom.
    QPen gridPen(QColor(0, 90, 200, 28), 0);
    p->setPen(gridPen);
    // Lines start one step inside the margins. The 1e-6 keeps floating error from drawing a line
    // on top of the far margin edge.
    for (double x = inner.left() + step; x < inner.right() - 1e-6; x += step)
        p->drawLine(QPointF(x, inner.top()), QPointF(x, inner.bottom()));
    for (double y = inner.top() + step; y < inner.bottom() - 1e-6; y += step)
        p->drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
    // The dashed margin frame appears only when some margin is non-zero.
    if (!m.isNull()) {
        QPen marginPen(QColor(0, 90, 200, 110), 0, Qt::DashLine);
        p->setPen(marginPen);
        p->drawRect(inner);
    }
    p->setPen(QPen(QColor(120, 120, 120), 0));
    p->drawRect(m_rect);
}

// ----------------------------------------------------------- TextObjectItem

TextObjectItem::TextObjectItem(DesignScene *scene, int index) : m_scene(scene), m_index(index)
{
    // ItemSendsGeometryChanges is what makes itemChange see ItemPositionChange, where drags are
    // snapped.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    syncFromDocument();
}

// m_syncing stops itemChange from snapping the position the document already holds.
void TextObjectItem::syncFromDocument()
{
    const QRectF r = m_scene->document()->objectRectMm(m_scene->currentPage(), m_index);
    m_syncing = true;
    prepareGeometryChange();
    m_size = r.size();
    setPos(r.topLeft());
    m_syncing = false;
    update();
}

// The bounding rect grows with the handle size in mm, which changes with zoom, so the scene calls
// this after every zoom change.
void TextObjectItem::geometryScaleChanged()
{
    prepareGeometryChange();
}

// At 96 dpi and 100 % zoom, 3.5 px × about 0.265 mm/px gives about 0.93 mm.
double TextObjectItem::handleHalfMm() const
{
    return kHandleHalfPx * m_scene->mmPerPixel();
}

QRectF TextObjectItem::boundingRect() const
{
    // Grows by a whole handle width on every side, so handles that stick out of the box are
    // repainted.
    const double h = handleHalfMm() * 2;
    return QRectF(QPointF(0, 0), m_size).adjusted(-h, -h, h, h);
}

QPointF TextObjectItem::handlePos(Handle handle) const
{
    // rectMm is in scene coordinates, so paint subtracts pos() to get item coordinates.
    const QRectF r = rectMm();
    switch (handle) {
    case TopLeft: return r.topLeft();
    case Top: return {r.center().x(), r.top()};
    case TopRight: return r.topRight();
    case Right: return {r.right(), r.center().y()};
    case BottomRight: return r.bottomRight();
    case Bottom: return {r.center().x(), r.bottom()};
    case BottomLeft: return r.bottomLeft();
    case Left: return {r.left(), r.center().y()};
    case NoHandle: break;
    }
    return r.center();
}

TextObjectItem::Handle TextObjectItem::handleAt(const QPointF &scenePos) const
{
    if (!isSelected())
        return NoHandle;
    // Handles exist only on a selected item. The hit area is 1.6 times the drawn half size. On a
    // tiny box where hit areas overlap, the first handle in enum order wins.
    const double reach = handleHalfMm() * 1.6;
    for (int h = TopLeft; h <= Left; ++h) {
        const QPointF d = scenePos - handlePos(Handle(h));
        if (std::abs(d.x()) <= reach && std::abs(d.y()) <= reach)
            return Handle(h);
    }
    return NoHandle;
}

void TextObjectItem::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    const auto *doc = m_scene->document();
    const TextObject &o = doc->object(m_scene->currentPage(), m_index);
    const QRectF box(QPointF(0, 0), m_size);
    const QString text = m_scene->designText(o);
    p->save();
    // Only a bound field in design mode gets the shrunken one-line font; shown data and plain text
    // draw exactly as printed.
    if (o.isDataField() && !m_scene->showData()) {
        // A field's name is usually longer than what it shows (a number in
        // 48 pt); drawn smaller to fit on one line, it stays readable.
        TextObject shown = o;
        shown.wordWrap = false;
        QFont f = shop::report::toQFont(o.font);
        f.setPixelSize(100);
        // Advance width at a 100 px size; width scales linearly with size.
        const double advance = QFontMetricsF(f).horizontalAdvance(text);  // per 100 px of size
        if (advance > 0) {
            // Box width converted from mm to points, times 100/advance, with 5 % slack. A 30 mm
            // box with advance 400 gives about 85 × 0.25 × 0.95 ≈ 20 pt. qMin never lets the font
            // grow.
            const double fitsPt = box.width() * 72.0 / 25.4 * 100.0 / advance * 0.95;
            shown.font.pointSize = qMin(o.font.pointSize, fitsPt);
        }
        shop::report::paintText(*p, box, shown, text);
    } else {
        shop::report::paintText(*p, box, o, text);
    }
    p->restore();

    p->setBrush(Qt::NoBrush);
    // Unselected boxes get a dotted grey frame so empty ones stay visible.
    if (!isSelected()) {
        p->setPen(QPen(QColor(150, 150, 150), 0, Qt::DotLine));
        p->drawRect(box);
        return;
    }
    p->setPen(QPen(QColor(0, 100, 215), 0));
    p->drawRect(box);
    const double h = handleHalfMm();
    p->setBrush(Qt::white);
    for (int i = TopLeft; i <= Left; ++i) {
        const QPointF c = handlePos(Handle(i)) - pos();
        p->drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
    }
}

QVariant TextObjectItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Only user drags snap: syncing and resizing set m_syncing, because their positions come
    // already snapped or clamped.
    if (change == ItemPositionChange && !m_syncing && m_scene->snapToGrid()) {
        const QPointF p = value.toPointF();
        return QPointF(m_scene->snapX(p.x()), m_scene->snapY(p.y()));
    }
    return QGraphicsItem::itemChange(change, value);
}

void TextObjectItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A press on a handle starts a resize. Accepting it keeps the base class from starting a move
    // as well.
    if (event->button() == Qt::LeftButton) {
        const Handle h = handleAt(event->scenePos());
        if (h != NoHandle) {
            m_resizing = h;
            m_resizeStart = rectMm();
            event->accept();
            return;
        }
    }
    QGraphicsItem::mousePressEvent(event);
}

void TextObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing == NoHandle) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    // Each move starts again from the rectangle at the press and the snapped pointer, so the drag
    // gathers no error. The opposite edge stays fixed. An edge dragged past it stops `least`
    // short, where `least` is 1 mm or the grid step when snapping, whichever is larger.
    QRectF r = m_resizeStart;
    const QPointF at = event->scenePos();
    const double x = m_scene->snapX(at.x());
    const double y = m_scene->snapY(at.y());
    const double least = qMax(kSmallestSizeMm, m_scene->snapToGrid() ? m_scene->gridStep() : 0.0);
    if (m_resizing == TopLeft || m_resizing == Left || m_resizing == BottomLeft)
        r.setLeft(qMin(x, r.right() - least));
    if (m_resizing == TopRight || m_resizing == Right || m_resizing == BottomRight)
        r.setRight(qMax(x, r.left() + least));
    if (m_resizing == TopLeft || m_resizing == Top || m_resizing == TopRight)
        r.setTop(qMin(y, r.bottom() - least));
    if (m_resizing == BottomLeft || m_resizing == Bottom || m_resizing == BottomRight)
        r.setBottom(qMax(y, r.top() + least));
    // The clamped corner may be off the grid, so snapping in itemChange is held off here.
    m_syncing = true;
    prepareGeometryChange();
    m_size = r.size();
    setPos(r.topLeft());
    m_syncing = false;
    update();
}

void TextObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing == NoHandle) {
        QGraphicsItem::mouseReleaseEvent(event);
        return;
    }
    m_resizing = NoHandle;
    event->accept();
    // The resize is committed here as one "Resize" step when the button is released.
    m_scene->commitItemRects(QObject::tr("Resize"));
}

void TextObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    // Unselected items always report NoHandle, so they always show the move cursor.
    switch (handleAt(event->scenePos())) {
    case TopLeft:
    case BottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case TopRight:
    case BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    case Left:
    case Right: setCursor(Qt::SizeHorCursor); break;
    case Top:
    case Bottom: setCursor(Qt::SizeVerCursor); break;
    case NoHandle: setCursor(Qt::SizeAllCursor); break;
    }
    QGraphicsItem::hoverMoveEvent(event);
}

// -------------------------------------------------------------- DesignScene

DesignScene::DesignScene(DesignDocument *doc, QObject *parent) : QGraphicsScene(parent), m_doc(doc)
{
    // The paper exists before rebuildItems runs, and the constructor shows page 0.
    m_paper = new PaperItem(this);
    addItem(m_paper);
    updatePaper();
    rebuildItems();

    // An undo that changes another page shows that page, so that no change
    // happens out of sight.
    connect(doc, &DesignDocument::objectChanged, this, [this](int page, int index) {
        // A change on another page switches to that page, which rebuilds every item. An index past
        // the current items is ignored.
        if (page != m_page)
            setCurrentPage(page);
        else if (index < m_items.size())
            m_items.at(index)->syncFromDocument();
    });
    connect(doc, &DesignDocument::objectsChanged, this, [this](int page) {
        if (page != m_page)
            setCurrentPage(page);
        else
            rebuildItems();
    });
    connect(doc, &DesignDocument::pageSettingsChanged, this, [this](int page) {
        if (page != m_page) {
            setCurrentPage(page);
            return;
        }
        updatePaper();
        for (TextObjectItem *i : std::as_const(m_items))
            i->syncFromDocument();
    });
    connect(doc, &DesignDocument::pagesChanged, this, [this] {
        // After pages are removed, the current page is clamped to the last one. setCurrentPage
        // rebuilds even when the number stays the same.
        setCurrentPage(qMin(m_page, m_doc->pageCount() - 1));
    });
    connect(this, &QGraphicsScene::selectionChanged, this, [this] {
        // Selection changes made by clicks are passed on. Internal rebuilds emit once at their end
        // instead.
        if (!m_rebuilding)
            emit selectedIndicesChanged();
    });
}

DesignScene::~DesignScene()
{
    // The items go in the base destructor, each telling of a changed
    // selection to a window that is half gone.
    blockSignals(true);
}

void DesignScene::setCurrentPage(int page)
{
    // Items are always rebuilt, even for the same page. currentPageChanged is emitted only on a
    // real change.
    const bool changed = page != m_page;
    if (changed) {
        // A selection belongs to the page it was made on.
        m_rebuilding = true;
        clearSelection();
        m_rebuilding = false;
    }
    m_page = page;
    updatePaper();
    rebuildItems();
    if (changed)
        emit currentPageChanged(page);
}

void DesignScene::updatePaper()
{
    m_paper->updateFromPage();
    const QSizeF paper = m_doc->page(m_page).paperSizeMm();
    // An 8 mm border around the paper keeps the shadow and edge handles inside the scrollable
    // area.
    setSceneRect(QRectF(QPointF(0, 0), paper).adjusted(-8, -8, 8, 8));
    update();
}

void DesignScene::rebuildItems()
{
    // The selection is kept by index across the rebuild. Indices at or past the new count are
    // dropped. One signal is emitted at the end.
    const QList<int> selected = selectedIndices();
    m_rebuilding = true;
    for (TextObjectItem *i : std::as_const(m_items))
        delete i;
    m_items.clear();
    const int count = int(m_doc->page(m_page).objects.size());
    for (int i = 0; i < count; ++i) {
        auto *item = new TextObjectItem(this, i);
        addItem(item);
        m_items << item;
    }
    for (int i : selected)
        if (i < count)
            m_items.at(i)->setSelected(true);
    m_rebuilding = false;
    emit selectedIndicesChanged();
}

double DesignScene::snap(double mm, double origin) const
{
    if (!m_snap || m_gridStep <= 0)
        return mm;
    // Rounds to the nearest grid line counted from the origin. With margin 3 and step 2, 7.4 gives
    // 3 + round(2.2)·2 = 7. Nothing happens while snapping is off or the step is not positive.
    return origin + std::round((mm - origin) / m_gridStep) * m_gridStep;
}

double DesignScene::snapX(double mm) const
{
    return snap(mm, m_doc->page(m_page).marginsMm().left());
}

double DesignScene::snapY(double mm) const
{
    return snap(mm, m_doc->page(m_page).marginsMm().top());
}

void DesignScene::setShowData(bool on)
{
    m_showData = on;
    update();
}

QString DesignScene::designText(const TextObject &o) const
{
    // Shows the data of row 0.
    if (m_showData)
        return shop::report::objectText(o, &m_doc->data(), 0);
    // A bound box shows its field's bare name: the full reference in a big
    // face would shrink and clip to something unreadable.
    if (o.isDataField())
        return QStringLiteral("[%1]").arg(o.dataField);
    return o.text;
}

QList<int> DesignScene::selectedIndices() const
{
    QList<int> out;
    for (const TextObjectItem *i : m_items)
        if (i->isSelected())
            out << i->index();
    return out;
}

void DesignScene::selectIndices(const QList<int> &indices)
{
    // Indices outside the item list are skipped.
    m_rebuilding = true;
    clearSelection();
    for (int i : indices)
        if (i >= 0 && i < m_items.size())
            m_items.at(i)->setSelected(true);
    m_rebuilding = false;
    emit selectedIndicesChanged();
}

TextObjectItem *DesignScene::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

void DesignScene::nudgeSelection(double dx, double dy, bool resize)
{
    // Works from the document's rectangles, not the items', and does not snap. A resize grows or
    // shrinks width and height with the top-left fixed, down to 1 mm. All selected objects change
    // in one undo step.
    QList<QPair<int, QRectF>> rects;
    for (int i : selectedIndices()) {
        QRectF r = m_doc->objectRectMm(m_page, i);
        if (resize) {
            r.setWidth(qMax(kSmallestSizeMm, r.width() + dx));
            r.setHeight(qMax(kSmallestSizeMm, r.height() + dy));
        } else {
            r.translate(dx, dy);
        }
        rects.append({i, r});
    }
    m_doc->setObjectRectsMm(m_page, rects, resize ? tr("Resize") : tr("Move"));
}

void DesignScene::commitItemRects(const QString &title)
{
    // Only items whose shown rectangle differs from the document's are sent, all together under
    // `title`.
    QList<QPair<int, QRectF>> rects;
    for (TextObjectItem *i : std::as_const(m_items))
        if (!sameRect(i->rectMm(), m_doc->objectRectMm(m_page, i->index())))
            rects.append({i->index(), i->rectMm()});
    m_doc->setObjectRectsMm(m_page, rects, title);
    // A move too small to change a figure leaves the item where the figures say.
    for (TextObjectItem *i : std::as_const(m_items))
        if (!sameRect(i->rectMm(), m_doc->objectRectMm(m_page, i->index())))
            i->syncFromDocument();
}

double DesignScene::mmPerPixel() const
{
    // The first view's horizontal scale is pixels per mm. With no view or a zero scale, 0.25 mm
    // per pixel is used.
    const QList<QGraphicsView *> v = views();
    const double scale = v.isEmpty() ? 0.0 : v.first()->transform().m11();
    return scale > 0 ? 1.0 / scale : 0.25;
}

void DesignScene::viewScaleChanged()
{
    for (TextObjectItem *i : std::as_const(m_items))
        i->geometryScaleChanged();
    update();
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Runs after the base class has dispatched the release, so drags and resizes have finished
    // before their positions are committed.
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        commitItemRects(tr("Move"));
}

// --------------------------------------------------------------- DesignView

DesignView::DesignView(DesignScene *scene, QWidget *parent) : QGraphicsView(scene, parent), m_scene(scene)
{
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Dragging on empty paper selects with a rubber band.
    setDragMode(QGraphicsView::RubberBandDrag);
    setBackgroundBrush(QColor(0x8a, 0x8f, 0x96));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setZoom(1.0);
}

void DesignView::setZoom(double zoom)
{
    // Zoom is kept between 0.25 and 8. The scale is zoom × logical dpi / 25.4 px per mm, so at 96
    // dpi and 100 %, 210 mm spans about 794 px. The scene is told so handle bounds follow.
    m_zoom = qBound(0.25, zoom, 8.0);
    resetTransform();
    const double s = m_zoom * logicalDpiX() / 25.4;
    scale(s, s);
    m_scene->viewScaleChanged();
    emit zoomChanged(m_zoom);
}

void DesignView::keyPressEvent(QKeyEvent *event)
{
    const bool fine = event->modifiers() & Qt::ControlModifier;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    // Arrows move by the grid step, or by 0.1 mm with Ctrl. Shift resizes instead. Delete removes
    // the selected objects through the document. Other keys go to the base class.
    const double step = fine ? 0.1 : m_scene->gridStep();
    switch (event->key()) {
    case Qt::Key_Left: m_scene->nudgeSelection(-step, 0, resize); return;
    case Qt::Key_Right: m_scene->nudgeSelection(step, 0, resize); return;
    case Qt::Key_Up: m_scene->nudgeSelection(0, -step, resize); return;
    case Qt::Key_Down: m_scene->nudgeSelection(0, step, resize); return;
    case Qt::Key_Delete:
        m_scene->document()->removeObjects(m_scene->currentPage(), m_scene->selectedIndices());
        return;
    default: break;
    }
    QGraphicsView::keyPressEvent(event);
}

void DesignView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Each Ctrl+wheel event zooms by a factor of 1.25. Any non-positive vertical delta zooms
        // out.
        setZoom(event->angleDelta().y() > 0 ? m_zoom * 1.25 : m_zoom / 1.25);
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

} // namespace tagprinter::designer
