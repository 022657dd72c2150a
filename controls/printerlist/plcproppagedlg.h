#pragma once

#include "plistctl_export.h"

#include "core/plerrors.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

class QCheckBox;
class PrinterListCtrl;

// The property page "Miscellaneous Properties" of the printer list: five
// check boxes for Appearance, BorderVisible, Enabled, Visible and TabStop.
// The page edits one or more controls; it opens with the first one's
// values and applies its own values to all of them.
class PLISTCTL_EXPORT PLCPropPageDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kProgId = "PrnRosterCtrl.PLCPropPageDlg.1";
    static constexpr const char *kVersionIndependentProgId = "PrnRosterCtrl.PLCPropPageDlg";
    static constexpr const char *kClassId = "{74804C21-4D33-11D3-89B6-000000000000}";
    static constexpr const char *kDescription = "PLCPropPageDlg Class";

    // Box ids, in the dialog's order.
    enum BoxId { Box3DAppearance = 201, BoxBorderVisible = 202, BoxEnabled = 203, BoxVisible = 204, BoxTabStop = 205 };

    explicit PLCPropPageDlg(QWidget *parent = nullptr);

    QString title() const { return QStringLiteral("Miscellaneous Properties"); }

    void setObjects(const QList<PrinterListCtrl *> &controls);
    // Puts Visible, TabStop, Enabled, BorderVisible and Appearance into every
    // control, in this order; the first failure is returned, the rest still
    // applied.
    plist::PlResult apply();
    bool isDirty() const { return m_dirty; }

    QCheckBox *box(BoxId id) const;
    // The page's current value for a box (0, 1, or the control's own non-zero value).
    qint32 value(BoxId id) const;

signals:
    void dirtyChanged(bool dirty);

private:
    void readFromFirst();
    void flip(BoxId id);

    QList<QPointer<PrinterListCtrl>> m_controls;
    std::array<QCheckBox *, 5> m_boxes {};
    std::array<qint32, 5> m_values {};
    bool m_dirty = false;
};
