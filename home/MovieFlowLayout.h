#pragma once

#include "PosterBlockLayout.h"

// Blocks of 14 posters in two bands of 7. Even bands: the large poster at the left, then 3
// columns of 2 small posters filled column by column; odd bands mirror it: 3 columns of small
// posters from the left, the large poster at the right. Large posters are 0.4 and small ones 0.2
// of the usable width less three spacings.
class MovieFlowLayout : public PosterBlockLayout
{
public:
    MovieFlowLayout();
    ~MovieFlowLayout() override;

    QSizeF largeCellSize() const override;
    QSizeF smallCellSize() const override;

protected:
    QRectF itemFrame(int index) const override;
};
