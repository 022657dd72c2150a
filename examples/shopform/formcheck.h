#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

/// One property a control of the form must have, as the form sets it.
struct Expected
{
    QString control;
    QByteArray property;
    QVariant value;
};

/// Compares the control of one form with the same control of another and
/// with what the form says; returns one line per difference.
QStringList checkForms(const QWidget &uicForm, const QWidget &loadedForm, const QList<Expected> &expected);
