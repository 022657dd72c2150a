#pragma once
#include "reportmodel.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace shop::report {

/// The cover label's template file name, looked up in the working folder.
QString coverLabelTemplateName();

/// Reads a report template (the XML of README.md). On failure returns
/// nothing and puts "line N: what is wrong" into *error.
std::optional<Report> readTemplate(const QByteArray &xml, QString *error);
std::optional<Report> loadTemplate(const QString &path, QString *error);

QByteArray writeTemplate(const Report &report);
/// Writes through a temporary file, so a failed save leaves the old template.
bool saveTemplate(const Report &report, const QString &path, QString *error);

} // namespace shop::report
