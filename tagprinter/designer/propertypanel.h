#pragma once
#include "designdocument.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tagprinter::designer {

/// The selected object's properties: name, box in mm, text with data-set
/// fields to insert, font, alignment and direction. Every edit is a document
/// edit; the panel follows the document back, so undo shows here too.
class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyPanel(DesignDocument *doc, QWidget *parent = nullptr);

    /// The object shown: page and index, or -1 for none (no or several selected).
    void setObject(int page, int index);
    int objectIndex() const { return m_index; }

    QLineEdit *nameEdit() const { return m_name; }
    QDoubleSpinBox *geometryBox(int i) const { return m_geometry[i]; }
    QPlainTextEdit *textEdit() const { return m_text; }
    QComboBox *dataFieldBox() const { return m_dataField; }
    QComboBox *insertFieldBox() const { return m_insertField; }
    QPushButton *insertFieldButton() const { return m_insertButton; }
    QComboBox *fontBox() const { return m_font; }
    QDoubleSpinBox *fontSizeBox() const { return m_fontSize; }
    QCheckBox *boldBox() const { return m_bold; }
    QComboBox *alignBox() const { return m_align; }
    QComboBox *directionBox() const { return m_direction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void edit(EditKind kind, const std::function<void(shop::report::TextObject &)> &change, const QString &title);
    void commitName();
    void insertField();
    void updateTextDirection();

    DesignDocument *m_doc;
    int m_page = -1;
    int m_index = -1;
    bool m_refreshing = false;
    bool m_insertingField = false;

    QLineEdit *m_name;
    QLabel *m_nameProblem;
    QDoubleSpinBox *m_geometry[4];
    QPlainTextEdit *m_text;
    QComboBox *m_dataField;
    QComboBox *m_insertField;
    QPushButton *m_insertButton;
    QComboBox *m_font;
    QDoubleSpinBox *m_fontSize;
    QLabel *m_fontPixels;
    QCheckBox *m_bold;
    QComboBox *m_align;
    QComboBox *m_direction;
};

} // namespace tagprinter::designer
