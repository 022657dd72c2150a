/*
 * Edits a copy of one page's paper size, orientation and margins in millimetres and returns the
 * result from page(). Choosing a preset fills width and height for the current orientation.
 * Changing the orientation swaps the two when they disagree with it. Typing a size selects the
 * preset it matches in either order, or User-defined. m_updating keeps programmatic setValue calls
 * from reaching sizeEdited. page() converts the values back into the page's own unit.
 */
#include "pagesetupdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace tagprinter::designer {

using shop::report::Page;

namespace {

// A preset: the code templates store, its name, and its portrait width and height in mm.
struct Paper
{
    int id;
    const char *name;
    double width;   // portrait, mm
    double height;
};

// The paper codes templates store, with their portrait sizes.
constexpr Paper kPapers[] = {
    {9, "A4", 210, 297},
    {11, "A5", 148, 210},
    {70, "A6", 105, 148},
    {1, "Letter", 215.9, 279.4},
};
// The code for a size matching no preset, and the combo box's last entry.
constexpr int kUserDefined = 256;

// Spin box in mm from `least` up to 2000, with two decimals.
QDoubleSpinBox *mmBox(QWidget *parent, double least)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setRange(least, 2000);
    b->setDecimals(2);
    b->setSuffix(QStringLiteral(" mm"));
    b->setAlignment(Qt::AlignRight);
    return b;
}

double fromMm(const Page &page, double mm)
{
    // Rounds to whole micrometres before converting to the page's unit. Twips are further rounded
    // to whole numbers.
    const double v = shop::report::fromMillimetres(page.unit, std::round(mm * 1000) / 1000);
    return page.unit == shop::report::Unit::Twips ? std::round(v) : v;
}

} // namespace

PageSetupDialog::PageSetupDialog(const Page &page, QWidget *parent) : QDialog(parent), m_page(page)
{
    setWindowTitle(tr("Page settings"));
    auto *layout = new QVBoxLayout(this);

    auto *paperGroup = new QGroupBox(tr("Paper"), this);
    auto *form = new QFormLayout(paperGroup);
    m_paper = new QComboBox(paperGroup);
    m_paper->setObjectName(QStringLiteral("paperBox"));
    for (const Paper &p : kPapers)
        m_paper->addItem(QStringLiteral("%1 (%2 x %3 mm)").arg(QLatin1String(p.name)).arg(p.width).arg(p.height), p.id);
    m_paper->addItem(tr("User-defined"), kUserDefined);
    form->addRow(tr("Size"), m_paper);
    // Paper sides are at least 5 mm; margins may be 0.
    m_width = mmBox(paperGroup, 5);
    m_height = mmBox(paperGroup, 5);
    form->addRow(tr("Width"), m_width);
    form->addRow(tr("Height"), m_height);
    m_orientation = new QComboBox(paperGroup);
    m_orientation->setObjectName(QStringLiteral("orientationBox"));
    m_orientation->addItem(tr("Portrait"), int(QPageLayout::Portrait));
    m_orientation->addItem(tr("Landscape"), int(QPageLayout::Landscape));
    form->addRow(tr("Orientation"), m_orientation);
    layout->addWidget(paperGroup);

    auto *marginGroup = new QGroupBox(tr("Margins"), this);
    auto *grid = new QGridLayout(marginGroup);
    const QString names[4] = {tr("Left"), tr("Top"), tr("Right"), tr("Bottom")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmBox(marginGroup, 0);
        // Two margins per row: Left and Top on the first row, Right and Bottom on the second, each
        // label followed by its box.
        grid->addWidget(new QLabel(names[i], marginGroup), i / 2, (i % 2) * 2);
        grid->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }
    layout->addWidget(marginGroup);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Values are filled under m_updating, and the signals are connected afterwards, so the initial
    // fill recomputes nothing. An unknown paperSizeId selects User-defined.
    m_updating = true;
    const QSizeF mm = page.paperSizeMm();
    m_width->setValue(mm.width());
    m_height->setValue(mm.height());
    const QMarginsF m = page.marginsMm();
    m_margins[0]->setValue(m.left());
    m_margins[1]->setValue(m.top());
    m_margins[2]->setValue(m.right());
    m_margins[3]->setValue(m.bottom());
    m_orientation->setCurrentIndex(page.orientation == QPageLayout::Landscape ? 1 : 0);
    const int paper = m_paper->findData(page.paperSizeId);
    m_paper->setCurrentIndex(paper >= 0 ? paper : m_paper->count() - 1);
    m_updating = false;

    // activated fires only on a user's choice, so sizeEdited setting the index never calls
    // paperChosen.
    connect(m_paper, &QComboBox::activated, this, &PageSetupDialog::paperChosen);
    connect(m_orientation, &QComboBox::activated, this, &PageSetupDialog::orientationChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
}

void PageSetupDialog::paperChosen()
{
    const int id = m_paper->currentData().toInt();
    // User-defined matches no preset and leaves the sizes unchanged.
    for (const Paper &p : kPapers) {
        if (p.id != id)
            continue;
        const bool landscape = m_orientation->currentData().toInt() == int(QPageLayout::Landscape);
        m_updating = true;
        m_width->setValue(landscape ? p.height : p.width);
        m_height->setValue(landscape ? p.width : p.height);
        m_updating = false;
    }
}

void PageSetupDialog::orientationChosen()
{
    // Width and height say how the paper lies, so turning it swaps them.
    const bool landscape = m_orientation->currentData().toInt() == int(QPageLayout::Landscape);
    const double w = m_width->value();
    const double h = m_height->value();
    // Swaps only when the sides disagree with the orientation. Square paper is left alone.
    if ((landscape && w < h) || (!landscape && w > h)) {
        m_updating = true;
        m_width->setValue(h);
        m_height->setValue(w);
        m_updating = false;
    }
}

void PageSetupDialog::sizeEdited()
{
    if (m_updating)
        return;
    // The shorter side is compared as the width, so 297 × 210 matches A4. The tolerance is 0.05 mm
    // per side.
    const double w = qMin(m_width->value(), m_height->value());
    const double h = qMax(m_width->value(), m_height->value());
    int id = kUserDefined;
    for (const Paper &p : kPapers)
        if (std::abs(p.width - w) < 0.05 && std::abs(p.height - h) < 0.05)
            id = p.id;
    m_paper->setCurrentIndex(m_paper->findData(id));
}

Page PageSetupDialog::page() const
{
    // Starts from the copy, so fields the dialog does not show are kept. The size and margins are
    // stored in p's unit.
    Page p = m_page;
    p.paperSize = QSizeF(fromMm(p, m_width->value()), fromMm(p, m_height->value()));
    p.paperSizeId = m_paper->currentData().toInt();
    p.orientation = QPageLayout::Orientation(m_orientation->currentData().toInt());
    p.margins = QMarginsF(fromMm(p, m_margins[0]->value()), fromMm(p, m_margins[1]->value()),
                          fromMm(p, m_margins[2]->value()), fromMm(p, m_margins[3]->value()));
    return p;
}

} // namespace tagprinter::designer
