#pragma once
#include "reportmodel.h"

#include <optional>

namespace shop::report {

/// The number labels the station prints for `ModelNumber` 0 to 3, one
/// section per order row, in twips. The texts filled at print time
/// (`lblDescription`, `LblName`, `Label7`) start empty. Nothing for any other
/// model.
std::optional<Report> numberLabelDesign(int modelNumber);

/// The cover label's built-in design: one 100 x 50 mm page printed once,
/// fields of the data set "frxDBDataset1".
Report coverLabelDesign();

/// Name of the cover label's data set.
QString coverLabelDataSetName();

} // namespace shop::report
