/*
 * Checks that each named control exists in both a uic-built and a loader-built form, has the same
 * class in both, and shows the value the form sets. Values become text through describe before
 * comparing, so values of different types that print alike match.
 */
#include "formcheck.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

// Fonts and pictures are compared by what a person sees of them.
QString describe(const QVariant &v)
{
    // A font reduces to its family and point size, so weight or style never cause a mismatch.
    if (v.metaType().id() == QMetaType::QFont) {
        const QFont f = v.value<QFont>();
        return QStringLiteral("font %1 %2pt").arg(f.family()).arg(f.pointSizeF());
    }
    if (v.metaType().id() == QMetaType::QPixmap) {
        const QPixmap p = v.value<QPixmap>();
        // Only a picture's size counts, so two different images of equal size match.
        return p.isNull() ? QStringLiteral("no picture") : QStringLiteral("picture %1x%2").arg(p.width()).arg(p.height());
    }
    if (v.metaType().id() == QMetaType::QImage) {
        const QImage p = v.value<QImage>();
        return p.isNull() ? QStringLiteral("no picture") : QStringLiteral("picture %1x%2").arg(p.width()).arg(p.height());
    }
    // Enumerations print as integers, so an enum property holding 1 matches an expected plain 1.
    if (v.metaType().flags() & QMetaType::IsEnumeration)
        return QString::number(v.toInt());
    return v.toString();
}

} // namespace

QStringList checkForms(const QWidget &uicForm, const QWidget &loadedForm, const QList<Expected> &expected)
{
    QStringList problems;
    for (const Expected &e : expected) {
        const auto *a = uicForm.findChild<QWidget *>(e.control);
        const auto *b = loadedForm.findChild<QWidget *>(e.control);
        // A control missing from either form is reported along with which side lacks it, and then
        // skipped.
        if (!a || !b) {
            problems << QStringLiteral("%1: missing (uic %2, loader %3)").arg(e.control).arg(a != nullptr).arg(b != nullptr);
            continue;
        }
        if (qstrcmp(a->metaObject()->className(), b->metaObject()->className()) != 0)
            problems << QStringLiteral("%1: class %2 vs %3").arg(e.control, a->metaObject()->className(), b->metaObject()->className());
        // An empty property name checks only that the control is present and has the same class.
        if (e.property.isEmpty())
            continue;
        const QString viaUic = describe(a->property(e.property));
        const QString viaLoader = describe(b->property(e.property));
        const QString wanted = describe(e.value);
        if (viaUic != wanted || viaLoader != wanted)
            problems << QStringLiteral("%1.%2: uic %3, loader %4, form %5")
                            .arg(e.control, QString::fromLatin1(e.property), viaUic, viaLoader, wanted);
    }
    return problems;
}
