#pragma once

#include "PosterBlockLayout.h"

// Blocks of 18 posters in two bands of 9. Even bands: the large poster at the left, then 4
// columns of 2 small posters filled column by column; odd bands mirror it: 4 columns from the
// left, the large poster at the right. Large posters are 0.36 and small ones 0.16 of the usable
// width less four spacings; every band, the last included, is followed by the line spacing.
class TVFlowLayout : public PosterBlockLayout
{
public:
    TVFlowLayout();
    ~TVFlowLayout() override;

    QSizeF largeCellSize() const override;
    QSizeF smallCellSize() const override;

protected:
    QRectF itemFrame(int index) const override;
    double contentHeight(int bands) const override;
};
