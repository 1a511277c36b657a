#pragma once

#include "lists/CollectionViewLayout.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>

class MovieTypeTwoFlowLayoutDelegate;

// The common part of the poster block layouts of the home screens: posters in bands stacked
// downward in item order, each band one large poster beside a grid of smaller ones across the
// collection view's usable width. Sizes follow from the collection view's size and the
// delegate's spacings and insets, asked again at every prepare:
//   U = height - top - bottom, A = width - left - right, h = (U - g) / 2 (one row of small
//   posters), small posters 0.71 h wide; g the spacing inside a band, s the spacing between bands.
// Positions depend on the item index only (the layouts serve collection views of one section).
// A poster whose size is not positive is not laid out (the large one of a block, say, on a view
// too tall for its width); the others are. While the collection view has no positive size (not
// yet sized), or none of its poster sizes is positive, nothing is laid out.
class PosterBlockLayout : public CollectionViewLayout
{
public:
    ~PosterBlockLayout() override;

    // Posters per block: a list padded to whole blocks of this many fills its last band.
    int itemsPerBlock() const { return m_itemsPerBlock; }

    void prepareLayout() override;
    QSizeF collectionViewContentSize() override;
    QList<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& path) override;
    // Every request computes the attributes anew.
    bool shouldUpdateAttributesArray() const { return true; }

    // What the last prepare read.
    MovieTypeTwoFlowLayoutDelegate* delegate() const { return m_delegate; }
    QSizeF collectionViewSize() const { return m_collectionViewSize; }
    double itemSpacing() const { return m_itemSpacing; }
    double lineSpacing() const { return m_lineSpacing; }
    double sectionSpacing() const { return m_sectionSpacing; }
    QMarginsF insets() const { return m_insets; }

    virtual QSizeF largeCellSize() const = 0;
    virtual QSizeF smallCellSize() const;

protected:
    PosterBlockLayout(int itemsPerBlock, int itemsPerBand);

    // The measures of the last prepare (see the class comment).
    double usableHeight() const;  // U
    double usableWidth() const;   // A
    double rowHeight() const;     // h
    double smallWidth() const { return 0.71 * rowHeight(); }
    // Top of band number band (items band * itemsPerBand onward).
    double bandTop(int band) const;
    // Height of one band and the distance from one band's top to the next.
    virtual double bandHeight() const { return usableHeight(); }
    virtual double bandStep() const { return usableHeight() + m_lineSpacing; }
    // Height of the content holding bands bands.
    virtual double contentHeight(int bands) const;
    // The frame of item index.
    virtual QRectF itemFrame(int index) const = 0;
    // The sizes of the block's posters (large and small).
    virtual QList<QSizeF> cellSizes() const;

    int itemsPerBand() const { return m_itemsPerBand; }

private:
    int itemCountOfLastSection() const;
    // Whether the view has a positive size and some poster size is positive.
    bool laysOutAnything() const;

    int m_itemsPerBlock;
    int m_itemsPerBand;
    MovieTypeTwoFlowLayoutDelegate* m_delegate = nullptr;
    QSizeF m_collectionViewSize;
    double m_itemSpacing = 0;
    double m_lineSpacing = 0;
    double m_sectionSpacing = 0;
    QMarginsF m_insets;
};
