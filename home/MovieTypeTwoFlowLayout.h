#pragma once

#include "PosterBlockLayout.h"

// Blocks of 7 posters: a large poster at the left, the full usable height, and 3 columns by 2
// rows of small posters at the right, row by row (items 1 to 3 above, 4 to 6 below).
class MovieTypeTwoFlowLayout : public PosterBlockLayout
{
public:
    MovieTypeTwoFlowLayout();
    ~MovieTypeTwoFlowLayout() override;

    QSizeF largeCellSize() const override;

protected:
    QRectF itemFrame(int index) const override;
};
