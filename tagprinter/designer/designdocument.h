#pragma once
#include "report/dataset.h"
#include "report/reportmodel.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QUndoStack>

namespace tagprinter::designer {

/// What a property edit changes. Consecutive edits of the same property of
/// the same object (typing a text, turning a spin box) make one undo step.
enum class EditKind { Other = 0, Name, Geometry, Text, Font, Layout };

/// The report being designed, its data for the preview, the file it came
/// from and the undo history. Every change goes through an undo command, so
/// "modified" is simply "not at the saved point of the history". Knows
/// nothing of widgets.
class DesignDocument : public QObject
{
    Q_OBJECT
public:
    DesignDocument(shop::report::Report report, shop::report::DataSet data, QString filePath,
                   QObject *parent = nullptr);

    const shop::report::Report &report() const { return m_report; }
    const shop::report::DataSet &data() const { return m_data; }
    int pageCount() const { return int(m_report.pages.size()); }
    const shop::report::Page &page(int page) const { return m_report.pages.at(page); }
    const shop::report::TextObject &object(int page, int index) const { return m_report.pages.at(page).objects.at(index); }

    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

    QString filePath() const { return m_filePath; }
    /// Writes the template to its file (through a temporary file, so a failed
    /// save keeps the old one) and marks the history saved.
    bool save(QString *error);
    bool saveAs(const QString &path, QString *error);

    /// The object's box in millimetres from the paper's corner.
    QRectF objectRectMm(int page, int index) const;
    /// The geometry in the page's unit for a box given in millimetres from
    /// the paper's corner, rounded to a thousandth of a millimetre so that
    /// snapped figures are written as they read ("12.3", not "12.300000001").
    QRectF geometryFromMm(int page, const QRectF &mm) const;

    void changeObject(int page, int index, const shop::report::TextObject &after, EditKind kind = EditKind::Other,
                      const QString &title = {});
    /// Moves or sizes several objects as one step; boxes in mm from the paper's corner.
    void setObjectRectsMm(int page, const QList<QPair<int, QRectF>> &rects, const QString &title);
    int addObject(int page, const shop::report::TextObject &object);
    void removeObjects(int page, QList<int> indices);
    /// Paper, margins and the rest of the page's settings; its objects stay.
    void changePageSettings(int page, const shop::report::Page &settings);
    int addPage(const shop::report::Page &page);
    void removePage(int page);

    /// A name no object of the report has yet: "Memo3" after "Memo1", "Memo2".
    QString uniqueObjectName(const QString &base) const;

    /// The settings a page added in the designer starts with: A4 portrait,
    /// 10 mm margins.
    static shop::report::Page newPage(const QString &name);
    /// A text object added in the designer: Arial 13 px, left aligned.
    static shop::report::TextObject newTextObject(const QString &name, const QRectF &geometry);

    // Used by the undo commands only: the change itself, and its notice.
    void setObjectDirect(int page, int index, const shop::report::TextObject &object);
    void insertObjectDirect(int page, int index, const shop::report::TextObject &object);
    void removeObjectDirect(int page, int index);
    void setPageSettingsDirect(int page, const shop::report::Page &settings);
    void insertPageDirect(int index, const shop::report::Page &page);
    void removePageDirect(int index);

signals:
    void objectChanged(int page, int index);
    /// Objects were added or removed: indices after `page`'s first change moved.
    void objectsChanged(int page);
    void pageSettingsChanged(int page);
    void pagesChanged();
    /// Any change at all, after the specific notice.
    void changed();
    void modifiedChanged(bool modified);
    void filePathChanged(const QString &path);

private:
    shop::report::Report m_report;
    shop::report::DataSet m_data;
    QString m_filePath;
    QUndoStack m_undo;
};

} // namespace tagprinter::designer
