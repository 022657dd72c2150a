#pragma once
#include "designdocument.h"

#include <QImage>
#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QTimer;

namespace tagprinter::designer {

class DesignScene;
class DesignView;
class PropertyPanel;

/// The label designer: the page at true size, the selected object's
/// properties, a live preview with the order's data, undo and redo, page
/// settings, save and save as; asks before unsaved changes are lost.
class DesignerWindow : public QMainWindow
{
    Q_OBJECT
public:
    /// `filePath` is where Save writes ("CoverLabel.fr3" in the working folder).
    DesignerWindow(shop::report::Report report, shop::report::DataSet data, const QString &filePath,
                   QWidget *parent = nullptr);
    ~DesignerWindow() override;

    DesignDocument *document() const { return m_doc; }
    DesignScene *scene() const { return m_scene; }
    DesignView *view() const { return m_view; }
    PropertyPanel *properties() const { return m_properties; }

    /// Shows the window modal and returns when it has been closed.
    void execModal();

    bool save();
    bool saveAs(const QString &path);
    /// Adds a text object in the middle of the visible page and selects it.
    int addTextObject();
    void deleteSelection();
    /// Opens the page settings of the current page.
    void editPageSettings();
    void addPage();

    /// The preview as last drawn (the current page filled with the first row).
    QImage previewImage() const { return m_previewImage; }
    /// Draws the preview now instead of after the short pause that lets a
    /// burst of edits settle.
    void updatePreviewNow();

    QAction *action(const QString &name) const;

signals:
    /// The window was closed (its changes saved or given up).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildActions();
    void updateTitle();
    void updatePageList();
    void selectionChanged();
    void showPreview();
    bool saveWithDialog();
    void showSaveError(const QString &error);

    DesignDocument *m_doc;
    DesignScene *m_scene;
    DesignView *m_view;
    PropertyPanel *m_properties;
    QLabel *m_preview;
    QComboBox *m_pages;
    QLabel *m_zoomLabel;
    QTimer *m_previewTimer;
    QImage m_previewImage;
    bool m_closed = false;
};

} // namespace tagprinter::designer
