#pragma once
#include "btnmetrostyle.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// The station window's parts by the object names of the shop's form, as a
// screen reader or a test finds them.
namespace stationtest {

template <typename T = QWidget>
T *part(const QWidget &window, const QString &name)
{
    T *p = window.findChild<T *>(name);
    if (!p)
        qWarning() << "the window has no part" << name;
    return p;
}

/// The garment panel's row i (0 is the all-items row).
inline btnMetroStyle *statusButton(const QWidget &w, int i)
{
    return part<btnMetroStyle>(w, QStringLiteral("btnStatus%1").arg(i));
}
inline btnMetroStyle *returnedButton(const QWidget &w, int i)
{
    return part<btnMetroStyle>(w, QStringLiteral("btnStatusBack%1").arg(i));
}
inline QLineEdit *noteBox(const QWidget &w, int i)
{
    return part<QLineEdit>(w, QStringLiteral("txtDescription%1").arg(i));
}
inline btnMetroStyle *filterButton(const QWidget &w, int k)
{
    return part<btnMetroStyle>(w, QStringLiteral("btnFilter%1").arg(k));
}
inline QLineEdit *numberEdit(const QWidget &w) { return part<QLineEdit>(w, QStringLiteral("txtFactorID")); }
inline QLineEdit *yearEdit(const QWidget &w) { return part<QLineEdit>(w, QStringLiteral("txtAccountingYear")); }
inline QLineEdit *dateEdit(const QWidget &w) { return part<QLineEdit>(w, QStringLiteral("txtDates")); }
inline QLabel *errorLine(const QWidget &w) { return part<QLabel>(w, QStringLiteral("lblError")); }
inline QLabel *countLine(const QWidget &w) { return part<QLabel>(w, QStringLiteral("lblCount")); }
inline QCheckBox *barcodeBox(const QWidget &w) { return part<QCheckBox>(w, QStringLiteral("chkBarcode")); }

} // namespace stationtest
