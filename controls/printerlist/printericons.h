#pragma once

#include <QIcon>
#include <QPixmap>

namespace plist {

// The row pictures of the list, in image-list order.
enum RowImage {
    RowImageDefaultPrinter = 0,
    RowImageFax = 1,
    RowImagePrinter = 2,
    RowImageDefaultFax = 3,
};

// Drawn with QPainter rather than shipped as bitmaps so that they stay sharp
// at 16, 32 and any device pixel ratio.
QPixmap rowPixmap(RowImage kind, int size, qreal devicePixelRatio = 1.0);
// 16 and 32 pixel renderings together, as the small and large image lists.
QIcon rowIcon(RowImage kind);
// The About box picture.
QPixmap aboutPixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace plist
