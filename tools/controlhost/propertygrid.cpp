/*
 * Shows and edits one control's settings as a three-column table of name, value and type. refresh
 * rebuilds every row: four placement rows in twips taken from the form, then one row for each
 * property the control's class adds beyond QWidget, read live. Editing a value cell leads through
 * onItemChanged to writeText, which either moves or resizes the control through the form or
 * converts the text with valueFromText and writes the property, after which the whole table is
 * read again. m_filling marks rebuilds, so the items that refresh inserts are not taken as user
 * edits.
 */
#include "propertygrid.h"
#include "hostform.h"
#include "valuetext.h"

#include <QHeaderView>
#include <QMetaEnum>
#include <QMetaProperty>

namespace controlhost {

namespace {
// writeText relies on this order: indices 0 and 1 move the control, 2 and 3 size it.
const QStringList kPlace { QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height") };
}

PropertyGrid::PropertyGrid(HostForm &form, QWidget *parent)
    : QTableWidget(0, 3, parent), m_form(form)
{
    setHorizontalHeaderLabels({tr("Property"), tr("Value"), tr("Type")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    setMinimumWidth(420);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every item change comes here, including those made while filling, which onItemChanged skips.
    connect(this, &QTableWidget::itemChanged, this, &PropertyGrid::onItemChanged);
}

void PropertyGrid::setControl(QWidget *control)
{
    m_control = control;
    // Null is allowed and leaves the table empty.
    refresh();
}

void PropertyGrid::refresh()
{
    // Set before any row changes, since removing and inserting items also emit itemChanged; it is
    // cleared on both exits.
    m_filling = true;
    setRowCount(0);
    if (!m_control) {
        m_filling = false;
        return;
    }
    // Columns are filled as name, value, type; only the value cell of a writable property can be
    // edited.
    auto addRow = [this](const QString &name, const QString &type, const QString &value, bool writable) {
        const int row = rowCount();
        insertRow(row);
        auto *n = new QTableWidgetItem(name);
        n->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *t = new QTableWidgetItem(type);
        t->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *v = new QTableWidgetItem(value);
        v->setFlags(writable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                             : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        setItem(row, 0, n);
        setItem(row, 1, v);
        setItem(row, 2, t);
    };
    const QRectF g = m_form.geometryTwips(m_control);
    const double place[] = { g.left(), g.top(), g.width(), g.height() };
    for (int i = 0; i < kPlace.size(); ++i)
        addRow(kPlace[i], tr("twips (form)"), QString::number(place[i], 'g', 7), true);
    const QMetaObject *mo = m_control->metaObject();
    // Starting at QWidget's count lists only properties the control class adds.
    for (int i = QWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QVariant v = p.read(m_control);
        QString text = displayText(v);
        if (p.metaType().id() == QMetaType::UInt) // colour values read best in hex: 0x80000005
            text = QStringLiteral("0x") + QStringLiteral("%1").arg(v.toUInt(), 8, 16, QLatin1Char('0')).toUpper();
        if (p.isEnumType()) {
            const char *key = p.enumerator().valueToKey(int(v.toLongLong()));
            // A value with no matching key shows as the bare number.
            if (key)
                text += QStringLiteral(" (%1)").arg(QLatin1String(key));
        }
        addRow(QString::fromLatin1(p.name()), QString::fromLatin1(p.typeName()), text, p.isWritable());
    }
    m_filling = false;
}

bool PropertyGrid::writeText(const QString &property, const QString &text, QString *error)
{
    if (!m_control) {
        *error = tr("no control is selected");
        return false;
    }
    const int place = int(kPlace.indexOf(property));
    if (place >= 0) {
        bool ok = false;
        const double n = text.trimmed().toDouble(&ok);
        // Left and Top take any number, Width and Height no negative one: "-5" moves a control
        // left but is refused as a width.
        if (!ok || (place >= 2 && n < 0)) {
            *error = tr("%1 takes a number of twips").arg(property);
            return false;
        }
        QRectF g = m_form.geometryTwips(m_control);
        // One edge changes from the current geometry: moving keeps the size, and setting a size
        // keeps the left or top.
        if (place == 0) g.moveLeft(n);
        else if (place == 1) g.moveTop(n);
        else if (place == 2) g.setWidth(n);
        else g.setHeight(n);
        m_form.setGeometryTwips(m_control, g);
        return true;
    }
    const QMetaObject *mo = m_control->metaObject();
    // A name not found as a property becomes an error naming the control.
    const int i = mo->indexOfProperty(property.toLatin1().constData());
    if (i < 0) {
        *error = tr("%1 has no property %2").arg(m_form.nameOf(m_control), property);
        return false;
    }
    const QMetaProperty p = mo->property(i);
    QString value = text;
    if (p.isEnumType()) // "2 (teyraImgCenter)" as shown reads back as 2
        value = value.section(QLatin1Char(' '), 0, 0);
    const QMetaEnum en = p.isEnumType() ? p.enumerator() : QMetaEnum();
    // The enumerator is passed only for enum properties; an empty result means the text did not
    // convert.
    auto v = valueFromText(value, p.metaType(), error, p.isEnumType() ? &en : nullptr);
    if (!v)
        return false;
    if (!p.write(m_control, *v)) {
        *error = tr("the control refused the value");
        return false;
    }
    return true;
}

void PropertyGrid::onItemChanged(QTableWidgetItem *item)
{
    // Skips rows refresh is inserting and any cell outside the value column.
    if (m_filling || item->column() != 1)
        return;
    // Column 0 of the same row holds the property name.
    const QString name = this->item(item->row(), 0)->text();
    QString why;
    if (!writeText(name, item->text(), &why))
        emit writeFailed(QStringLiteral("%1: %2").arg(name, why));
    // Show what the control holds now, whether it took the value or not.
    refresh();
}

} // namespace controlhost
