#pragma once

#include "PosterBlockLayout.h"

// Blocks of 7 posters in two rows of one row height each, the lower row directly below the
// upper: above, a large, a medium and a large poster; below, two medium and two small ones. Each
// row is placed from the left with the spacing between posters (its sizes, 0.46, 0.31 and 0.23
// of the usable width less two spacings, need not add up to the width).
class TuijianFlowLayout : public PosterBlockLayout
{
public:
    TuijianFlowLayout();
    ~TuijianFlowLayout() override;

    QSizeF largeCellSize() const override;
    QSizeF smallCellSize() const override;
    QSizeF middleCellSize() const;

protected:
    QRectF itemFrame(int index) const override;
    double bandHeight() const override;
    double bandStep() const override;
};
