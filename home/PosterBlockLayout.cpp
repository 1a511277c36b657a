/*
 * Holds what the poster block layouts share. prepareLayout copies the collection view's size and
 * the delegate's spacings and insets into fields, and every other method derives sizes and band
 * positions from those fields alone, so prepareLayout must run before any query. Subclasses supply
 * largeCellSize and itemFrame. The queries here check bounds, drop posters of non-positive size
 * and wrap each remaining frame into cell attributes.
 */
#include "PosterBlockLayout.h"

#include "MovieTypeTwoFlowLayoutDelegate.h"
#include "lists/CollectionView.h"

#include <algorithm>
#include <cmath>

PosterBlockLayout::PosterBlockLayout(int itemsPerBlock, int itemsPerBand)
    : m_itemsPerBlock(itemsPerBlock)
    , m_itemsPerBand(itemsPerBand)
{
}

PosterBlockLayout::~PosterBlockLayout() = default;

void PosterBlockLayout::prepareLayout()
{
    CollectionView* view = collectionView();
    // A delegate of any other type gives null here, and every spacing and inset then stays zero.
    m_delegate = view ? dynamic_cast<MovieTypeTwoFlowLayoutDelegate*>(view->delegate()) : nullptr;
    m_collectionViewSize = view ? QSizeF(view->size()) : QSizeF();
    // The reset comes before the early return, so a view that has lost its delegate does not keep
    // the previous prepare's spacings.
    m_itemSpacing = 0;
    m_lineSpacing = 0;
    m_sectionSpacing = 0;
    m_insets = QMarginsF();
    if (!m_delegate)
        return;
    // A delegate that gives no value for a measure has it counted as 0.
    m_itemSpacing = m_delegate->minimumInteritemSpacingForCollectionView(view).value_or(0);
    m_lineSpacing = m_delegate->minimumLineSpacingForCollectionView(view).value_or(0);
    m_sectionSpacing = m_delegate->sectionSpacingForCollectionView(view).value_or(0);
    m_insets = m_delegate->insetsForCollectionView(view).value_or(QMarginsF());
}

QSizeF PosterBlockLayout::smallCellSize() const
{
    return {smallWidth(), rowHeight()};
}

double PosterBlockLayout::usableHeight() const
{
    return m_collectionViewSize.height() - m_insets.top() - m_insets.bottom();
}

double PosterBlockLayout::usableWidth() const
{
    return m_collectionViewSize.width() - m_insets.left() - m_insets.right();
}

double PosterBlockLayout::rowHeight() const
{
    // Two rows plus one inner spacing fill the usable height. With height 400, top and bottom
    // insets 10 and g 20: U = 380 and h = (380 - 20) / 2 = 180.
    return (usableHeight() - m_itemSpacing) / 2;
}

double PosterBlockLayout::bandTop(int band) const
{
    // With top inset 10, U 380 and line spacing 15, the step is 395, so band 2 starts at 10 + 790
    // = 800.
    return m_insets.top() + band * bandStep();
}

double PosterBlockLayout::contentHeight(int bands) const
{
    // The line spacing falls only between bands, not after the last one. With 3 bands, U 380 and s
    // 15: 1140 + 30 = 1170.
    return bands * bandHeight() + (bands - 1) * m_lineSpacing;
}

namespace {

bool isPositive(const QSizeF& size)
{
    return size.width() > 0 && size.height() > 0;
}

} // namespace

QList<QSizeF> PosterBlockLayout::cellSizes() const
{
    return {largeCellSize(), smallCellSize()};
}

bool PosterBlockLayout::laysOutAnything() const
{
    const QList<QSizeF> sizes = cellSizes();
    return isPositive(m_collectionViewSize) && std::any_of(sizes.cbegin(), sizes.cend(), isPositive);
}

int PosterBlockLayout::itemCountOfLastSection() const
{
    CollectionView* view = collectionView();
    if (!view)
        return 0;
    const int sections = view->numberOfSections();
    // Only the last section's item count sizes the content.
    return sections > 0 ? view->numberOfItemsInSection(sections - 1) : 0;
}

QSizeF PosterBlockLayout::collectionViewContentSize()
{
    const int items = itemCountOfLastSection();
    if (items <= 0 || !laysOutAnything())
        return {m_collectionViewSize.width(), 0};
    // Ceiling division: 20 items at 9 per band make 3 bands.
    const int bands = (items + m_itemsPerBand - 1) / m_itemsPerBand;
    return {m_collectionViewSize.width(), contentHeight(bands)};
}

QList<CollectionViewLayoutAttributes> PosterBlockLayout::layoutAttributesForElementsInRect(const QRectF& rect)
{
    QList<CollectionViewLayoutAttributes> found;
    CollectionView* view = collectionView();
    if (!view || !laysOutAnything())
        return found;
    // Only the bands that can meet rect are looked at; a band spans [top, top + bandHeight()].
    const double step = bandStep();
    double firstBand = 0;
    double endBand = 0;
    // With no positive step the band range is not computed, and every item of each section is
    // tested.
    if (step > 0) {
        // The first band is the earliest whose bottom can reach rect's top. With top inset 10,
        // bandHeight 380, step 395 and rect top 900: floor(510 / 395) = 1. Band 1 ends at 785, so
        // the range may start a band early; the intersect test below drops it. For rect bottom
        // 1300: ceil(1290 / 395) + 1 = 5, an exclusive end.
        firstBand = std::max(0.0, std::floor((rect.top() - m_insets.top() - bandHeight()) / step));
        endBand = std::max(0.0, std::ceil((rect.bottom() - m_insets.top()) / step) + 1);
    }
    for (int section = 0; section < view->numberOfSections(); ++section) {
        const int items = view->numberOfItemsInSection(section);
        // Bands become item ranges, clamped to the section's count. Frames depend on the item
        // index only, so each section's items get the same frames.
        const int first = step > 0 ? int(std::min<double>(items, firstBand * m_itemsPerBand)) : 0;
        const int last = step > 0 ? int(std::min<double>(items, endBand * m_itemsPerBand)) : items;
        for (int item = first; item < last; ++item) {
            const QRectF frame = itemFrame(item);
            if (isPositive(frame.size()) && frame.intersects(rect))
                found.append(CollectionViewLayoutAttributes::forCell(IndexPath(item, section), frame));
        }
    }
    return found;
}

std::optional<CollectionViewLayoutAttributes> PosterBlockLayout::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    CollectionView* view = collectionView();
    // A path outside the sections or the section's items gets no attributes.
    if (!view || !laysOutAnything() || path.section < 0 || path.section >= view->numberOfSections()
        || path.item < 0 || path.item >= view->numberOfItemsInSection(path.section))
        return std::nullopt;
    const QRectF frame = itemFrame(path.item);
    if (!isPositive(frame.size()))
        return std::nullopt;
    return CollectionViewLayoutAttributes::forCell(path, frame);
}
