#pragma once
#include "report/reportmodel.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace tagprinter::designer {

/// Paper size, orientation and margins of one page, shown in millimetres
/// whatever unit the page keeps them in.
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(const shop::report::Page &page, QWidget *parent = nullptr);

    /// The page with the dialog's settings (its objects untouched).
    shop::report::Page page() const;

    QComboBox *paperBox() const { return m_paper; }
    QComboBox *orientationBox() const { return m_orientation; }
    QDoubleSpinBox *widthBox() const { return m_width; }
    QDoubleSpinBox *heightBox() const { return m_height; }
    QDoubleSpinBox *marginBox(int i) const { return m_margins[i]; }

private:
    void paperChosen();
    void orientationChosen();
    void sizeEdited();

    shop::report::Page m_page;
    QComboBox *m_paper;
    QComboBox *m_orientation;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QDoubleSpinBox *m_margins[4];
    bool m_updating = false;
};

} // namespace tagprinter::designer
