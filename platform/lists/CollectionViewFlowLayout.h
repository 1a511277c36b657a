#pragma once

#include "lists/CollectionViewLayout.h"

#include <QMarginsF>

class CollectionViewDelegateFlowLayout;

// Items in lines: in the vertical direction each line runs left to right and lines stack
// downward (the horizontal direction is the same turned: lines are columns running downward,
// stacked to the right). Per section: the header across the whole width, the section's top
// inset, the lines, the bottom inset, the footer. A line takes items while they fit between the
// section's side insets with at least the interitem spacing between them; a full line spreads its
// items to both insets (a line of one item centres it), the section's last line keeps the spacing
// of the line above it (the minimum on a first line) from the left inset. Items are centred
// across their line; lines are the minimum line spacing apart. A section without items takes its
// header and footer only.
//
// The collection view's delegate, when it is a CollectionViewDelegateFlowLayout, may answer per
// item and per section; its answers are read at each prepare.
class CollectionViewFlowLayout : public CollectionViewLayout
{
public:
    enum class ScrollDirection { Vertical, Horizontal };

    CollectionViewFlowLayout();
    ~CollectionViewFlowLayout() override;

    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF& size);
    double minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(double spacing);
    QMarginsF sectionInset() const { return m_sectionInset; }
    void setSectionInset(const QMarginsF& inset);
    ScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(ScrollDirection direction);
    // Height of section headers and footers (their width in the horizontal direction); 0 for none.
    QSizeF headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(const QSizeF& size);
    QSizeF footerReferenceSize() const { return m_footerReferenceSize; }
    void setFooterReferenceSize(const QSizeF& size);

    void prepareLayout() override;
    QSizeF collectionViewContentSize() override;
    QList<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& path) override;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryViewOfKind(const QString& kind, const IndexPath& path) override;
    // True when the size across the scrolling direction changes.
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) override;

protected:
    // The collection view's delegate when it answers the flow questions, else null.
    CollectionViewDelegateFlowLayout* flowDelegate() const;

private:
    QSizeF m_itemSize{50, 50};
    double m_minimumLineSpacing = 10;
    double m_minimumInteritemSpacing = 10;
    QMarginsF m_sectionInset;
    ScrollDirection m_scrollDirection = ScrollDirection::Vertical;
    QSizeF m_headerReferenceSize{0, 0};
    QSizeF m_footerReferenceSize{0, 0};

    QList<CollectionViewLayoutAttributes> m_items;         // every item, in order
    QList<qsizetype> m_sectionStarts;                      // index in m_items of each section's first item
    QList<CollectionViewLayoutAttributes> m_supplementary; // headers and footers
    QSizeF m_contentSize;
    QSizeF m_preparedBoundsSize;
};
