#pragma once

#include "PosterBlockLayout.h"

// Blocks of 6 posters in two rows of one row height each: above, two large posters and a small
// one; below, three middle-sized posters side by side. Blocks follow one another a block height
// and the line spacing apart.
class VRFlowLayout : public PosterBlockLayout
{
public:
    VRFlowLayout();
    ~VRFlowLayout() override;

    QSizeF largeCellSize() const override;
    // The bottom row's posters.
    QSizeF middleCellSize() const;

protected:
    QRectF itemFrame(int index) const override;
    QList<QSizeF> cellSizes() const override;
};
