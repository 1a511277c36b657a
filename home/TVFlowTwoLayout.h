#pragma once

#include "PosterBlockLayout.h"

// Blocks of 9 posters: a large poster at the left, the full usable height, and 4 columns by 2
// rows of small posters at the right, row by row (items 1 to 4 above, 5 to 8 below).
class TVFlowTwoLayout : public PosterBlockLayout
{
public:
    TVFlowTwoLayout();
    ~TVFlowTwoLayout() override;

    QSizeF largeCellSize() const override;

protected:
    QRectF itemFrame(int index) const override;
};
