#pragma once
#include "designdocument.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace tagprinter::designer {

class DesignScene;

/// The paper of the page being designed: white sheet, margins, grid.
class PaperItem : public QGraphicsItem
{
public:
    explicit PaperItem(DesignScene *scene);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void updateFromPage();

private:
    DesignScene *m_scene;
    QRectF m_rect;
};

/// One text object on the page. Scene units are millimetres; the item draws
/// its text with the report engine's paintText, so it looks as it prints.
class TextObjectItem : public QGraphicsItem
{
public:
    enum Handle { NoHandle = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

    TextObjectItem(DesignScene *scene, int index);
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    /// The box in mm from the paper's corner, as the item currently shows it
    /// (during a drag it runs ahead of the document).
    QRectF rectMm() const { return QRectF(pos(), m_size); }
    void syncFromDocument();
    void geometryScaleChanged();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    /// Where a handle of the selected item sits, in scene millimetres.
    QPointF handlePos(Handle handle) const;
    Handle handleAt(const QPointF &scenePos) const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    double handleHalfMm() const;
    DesignScene *m_scene;
    int m_index;
    QSizeF m_size;
    Handle m_resizing = NoHandle;
    QRectF m_resizeStart;
    bool m_syncing = false;
};

/// The page being designed, in millimetres. Turns the mouse and key work on
/// its items into document edits, one undo step per gesture.
class DesignScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit DesignScene(DesignDocument *doc, QObject *parent = nullptr);
    ~DesignScene() override;

    DesignDocument *document() const { return m_doc; }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);

    /// The grid step in mm; positions and sizes snap to it while snapping is on.
    double gridStep() const { return m_gridStep; }
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    /// Snaps a coordinate measured from the paper's corner; the grid runs
    /// from the margins' corner, where object positions are measured from.
    double snapX(double mm) const;
    double snapY(double mm) const;

    /// Objects show the order's data instead of their field references.
    bool showData() const { return m_showData; }
    void setShowData(bool on);
    /// What an object shows on the design page.
    QString designText(const shop::report::TextObject &object) const;

    QList<int> selectedIndices() const;
    void selectIndices(const QList<int> &indices);
    TextObjectItem *item(int index) const;
    int itemCount() const { return int(m_items.size()); }

    /// Arrow keys: move the selection by `dx`, `dy` mm, or size it when `resize`.
    void nudgeSelection(double dx, double dy, bool resize);
    /// Commits moved or sized items as one undo step.
    void commitItemRects(const QString &title);
    /// Millimetres per device pixel of the first view, for handle sizes.
    double mmPerPixel() const;
    void viewScaleChanged();

signals:
    void selectedIndicesChanged();
    void currentPageChanged(int page);

protected:
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void rebuildItems();
    void updatePaper();
    double snap(double mm, double origin) const;

    DesignDocument *m_doc;
    int m_page = 0;
    double m_gridStep = 1.0;
    bool m_snap = true;
    bool m_showData = false;
    PaperItem *m_paper = nullptr;
    QList<TextObjectItem *> m_items;
    bool m_rebuilding = false;
};

/// The page at true size (100 % zoom is the paper's real size on a screen of
/// the logical resolution), with zoom, arrow keys and Delete.
class DesignView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit DesignView(DesignScene *scene, QWidget *parent = nullptr);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

signals:
    void zoomChanged(double zoom);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    DesignScene *m_scene;
    double m_zoom = 1.0;
};

} // namespace tagprinter::designer
