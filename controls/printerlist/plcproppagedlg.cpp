/*
 * A property page of five check boxes for a set of PrinterListCtrl objects. setObjects takes the
 * controls and loads the boxes from the first one; each click flips its stored 0 or 1 value and
 * marks the page dirty once; apply writes all five values to every control still alive. Boxes and
 * values share arrays indexed by box id minus 201.
 */
#include "plcproppagedlg.h"

#include "dialogunits.h"
#include "printerlistctrl.h"

#include <QCheckBox>

namespace {
// readFromFirst's loop over slots 0 to 4 relies on the five ids mapping to those slots.
int slot(PLCPropPageDlg::BoxId id) { return int(id) - 201; }
} // namespace

PLCPropPageDlg::PLCPropPageDlg(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PLCPropPageDlg"));
    setWindowTitle(title());
    setFont(plist::dialogFont());
    const plist::DialogUnits du(font());
    // The page size is given in dialog units, so it scales with the font.
    setFixedSize(du.x(271), du.y(105));

    struct Box { BoxId id; const char *text; int x, y; };
    const Box boxes[] = {
        { Box3DAppearance, "3D Appearance", 17, 9 },
        { BoxBorderVisible, "Border Visible", 17, 29 },
        { BoxEnabled, "Enabled", 17, 49 },
        { BoxVisible, "Visible", 17, 69 },
        { BoxTabStop, "Tab Stop", 169, 9 },
    };
    for (const Box &s : boxes) {
        auto *b = new QCheckBox(QString::fromLatin1(s.text), this);
        b->setObjectName(QStringLiteral("box%1").arg(int(s.id)));
        b->setGeometry(du.rect(s.x, s.y, 69, 11));
        const BoxId id = s.id;
        // id is copied so the lambda holds the value, not the loop's reference.
        connect(b, &QCheckBox::clicked, this, [this, id] { flip(id); });
        m_boxes[size_t(slot(s.id))] = b;
    }
}

QCheckBox *PLCPropPageDlg::box(BoxId id) const
{
    return m_boxes[size_t(slot(id))];
}

qint32 PLCPropPageDlg::value(BoxId id) const
{
    return m_values[size_t(slot(id))];
}

void PLCPropPageDlg::setObjects(const QList<PrinterListCtrl *> &controls)
{
    m_controls.clear();
    for (PrinterListCtrl *c : controls)
        m_controls.append(c);
    readFromFirst();
}

void PLCPropPageDlg::readFromFirst()
{
    if (m_controls.isEmpty() || !m_controls.first())
        return;
    const PrinterListCtrl *c = m_controls.first();
    m_values[size_t(slot(BoxVisible))] = c->Visible();
    m_values[size_t(slot(BoxTabStop))] = c->TabStop();
    m_values[size_t(slot(BoxEnabled))] = c->Enabled();
    m_values[size_t(slot(BoxBorderVisible))] = c->BorderVisible();
    m_values[size_t(slot(Box3DAppearance))] = c->Appearance();
    // A box is checked when its value is non-zero.
    for (int i = 0; i < 5; ++i)
        m_boxes[size_t(i)]->setChecked(m_values[size_t(i)] != 0);
    m_dirty = false;
}

void PLCPropPageDlg::flip(BoxId id)
{
    qint32 &v = m_values[size_t(slot(id))];
    // Any non-zero value becomes 0, and zero becomes 1.
    v = v != 0 ? 0 : 1;
    box(id)->setChecked(v != 0);
    // dirtyChanged(true) fires only on the first flip after loading or applying.
    if (!m_dirty) {
        m_dirty = true;
        emit dirtyChanged(true);
    }
}

plist::PlResult PLCPropPageDlg::apply()
{
    plist::PlResult first;
    // Only the first failure is kept, and the remaining puts still run.
    auto keep = [&first](const plist::PlResult &r) {
        if (first.ok() && !r.ok())
            first = r;
    };
    for (const QPointer<PrinterListCtrl> &c : std::as_const(m_controls)) {
        // The QPointer is null once its control is destroyed, and such controls are skipped.
        if (!c)
            continue;
        keep(c->putVisible(value(BoxVisible)));
        keep(c->putTabStop(qint16(value(BoxTabStop))));
        keep(c->putEnabled(qint16(value(BoxEnabled))));
        keep(c->putBorderVisible(qint16(value(BoxBorderVisible))));
        keep(c->putAppearance(qint16(value(Box3DAppearance))));
    }
    // The page turns clean and signals it even when a put failed.
    m_dirty = false;
    emit dirtyChanged(false);
    return first;
}
