/*
 * Items are laid out in lines. prepareLayout walks the sections in order, placing each header,
 * then the items in lines that wrap at the view's width less its content inset and the section
 * inset, then each footer. It stores every frame along with the index in m_items where each
 * section starts. The queries answer only from those stored lists, so they return stale frames
 * until prepareLayout runs again, which is why every setter calls invalidateLayout. Horizontal
 * scrolling uses the same pass with x and y swapped.
 */
#include "lists/CollectionViewFlowLayout.h"

#include "lists/CollectionView.h"
#include "lists/CollectionViewDelegateFlowLayout.h"

#include <algorithm>

namespace {

// Sizes that fill a line exactly, computed in points with fractions, must still fit.
constexpr double fitTolerance = 1e-6;

} // namespace

CollectionViewFlowLayout::CollectionViewFlowLayout() = default;

CollectionViewFlowLayout::~CollectionViewFlowLayout() = default;

void CollectionViewFlowLayout::setItemSize(const QSizeF& size)
{
    m_itemSize = size;
    // Only marks the layout stale; the frames change at the next prepareLayout.
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing)
{
    m_minimumLineSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing)
{
    m_minimumInteritemSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const QMarginsF& inset)
{
    m_sectionInset = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction)
{
    m_scrollDirection = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(const QSizeF& size)
{
    m_headerReferenceSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(const QSizeF& size)
{
    m_footerReferenceSize = size;
    invalidateLayout();
}

// Null when there is no view or its delegate is not a flow delegate; the layout then uses its own
// properties throughout.
CollectionViewDelegateFlowLayout* CollectionViewFlowLayout::flowDelegate() const
{
    CollectionView* view = collectionView();
    return view ? dynamic_cast<CollectionViewDelegateFlowLayout*>(view->delegate()) : nullptr;
}

void CollectionViewFlowLayout::prepareLayout()
{
    // Cleared before the view check, so that a layout with no view reports no elements and an
    // empty content size.
    m_items.clear();
    m_sectionStarts.clear();
    m_supplementary.clear();
    m_contentSize = QSizeF(0, 0);
    CollectionView* view = collectionView();
    if (!view)
        return;

    // The work is done vertically ("flow space": lines run along x and stack along y); the
    // horizontal direction swaps x and y on the way in and out.
    const bool horizontal = m_scrollDirection == ScrollDirection::Horizontal;
    // For horizontal scrolling, position and size both swap; the inset's flow left is the real
    // top, since lines run down the view.
    const auto turnRect = [horizontal](const QRectF& r) {
        return horizontal ? QRectF(r.y(), r.x(), r.height(), r.width()) : r;
    };
    const auto turnSize = [horizontal](const QSizeF& s) { return horizontal ? s.transposed() : s; };
    const auto turnInset = [horizontal](const QMarginsF& m) {
        return horizontal ? QMarginsF(m.top(), m.left(), m.bottom(), m.right()) : m;
    };

    // Kept so that shouldInvalidateLayoutForBoundsChange can tell when the size the lines were
    // wrapped for has changed.
    m_preparedBoundsSize = QSizeF(view->size());
    const QMarginsF contentInset = view->contentInset();
    // Cross extent: the width (height when horizontal) less the content inset on those two sides,
    // never below zero.
    const double cross = std::max(0.0, horizontal ? view->height() - contentInset.top() - contentInset.bottom()
                                                  : view->width() - contentInset.left() - contentInset.right());
    CollectionViewDelegateFlowLayout* delegate = flowDelegate();

    double y = 0;
    const int sections = view->numberOfSections();
    for (int section = 0; section < sections; ++section) {
        // Recorded even for empty sections, so every section has an entry and
        // layoutAttributesForItemAtIndexPath can find its range.
        m_sectionStarts.append(m_items.size());
        const int count = view->numberOfItemsInSection(section);

        const QSizeF headerSize =
            turnSize(delegate ? delegate->referenceSizeForHeaderInSection(view, this, section).value_or(m_headerReferenceSize)
                              : m_headerReferenceSize);
        // The header spans the whole cross extent from 0, ignoring the section inset, and is keyed
        // by IndexPath(0, section).
        if (headerSize.height() > 0) {
            m_supplementary.append(CollectionViewLayoutAttributes::forSupplementaryView(
                CollectionViewLayoutAttributes::sectionHeaderKind, IndexPath(0, section),
                turnRect(QRectF(0, y, cross, headerSize.height()))));
            y += headerSize.height();
        }

        // Empty sections skip the inset and spacing questions and take up only their header and
        // footer.
        if (count > 0) {
            const QMarginsF inset = turnInset(
                delegate ? delegate->insetForSectionAtIndex(view, this, section).value_or(m_sectionInset) : m_sectionInset);
            const double lineSpacing =
                delegate ? delegate->minimumLineSpacingForSectionAtIndex(view, this, section).value_or(m_minimumLineSpacing)
                         : m_minimumLineSpacing;
            const double interitem = delegate ? delegate->minimumInteritemSpacingForSectionAtIndex(view, this, section)
                                                    .value_or(m_minimumInteritemSpacing)
                                              : m_minimumInteritemSpacing;
            QList<QSizeF> sizes;
            sizes.reserve(count);
            for (int item = 0; item < count; ++item) {
                const QSizeF size = turnSize(
                    delegate ? delegate->sizeForItemAtIndexPath(view, this, IndexPath(item, section)).value_or(m_itemSize)
                             : m_itemSize);
                sizes.append(QSizeF(std::max(0.0, size.width()), std::max(0.0, size.height())));
            }

            y += inset.top();
            const double available = cross - inset.left() - inset.right();
            double previousSpacing = interitem;
            int item = 0;
            // Greedy fill: the first item of a line is always taken, even when it is wider than
            // available, and further items join while they still fit within available plus
            // fitTolerance.
            while (item < count) {
                const int first = item;
                double used = sizes.at(item).width();
                double lineHeight = sizes.at(item).height();
                ++item;
                // Example: available 100, interitem 10, widths 30: 30, then 30+10+30=70 fits, but
                // 70+10+30=110 does not, so the line holds two items.
                while (item < count && used + interitem + sizes.at(item).width() <= available + fitTolerance) {
                    used += interitem + sizes.at(item).width();
                    lineHeight = std::max(lineHeight, sizes.at(item).height());
                    ++item;
                }
                const int inLine = item - first;
                const bool lastLine = item == count;
                // The item widths alone; with the example above, 70 - 10 = 60.
                const double widths = used - interitem * (inLine - 1);
                double x = inset.left();
                double spacing = interitem;
                if (!lastLine) {
                    if (inLine == 1) {
                        // A lone item on a line that is not the last is centered; when it is wider
                        // than available the offset is negative and it overhangs both sides
                        // equally.
                        x += (available - widths) / 2;
                    } else {
                        // Full lines are justified so their outer items touch both edges: (100 -
                        // 60) / 1 gives a spacing of 40. This spacing is remembered for the last
                        // line.
                        spacing = (available - widths) / (inLine - 1);
                        previousSpacing = spacing;
                    }
                } else if (widths + previousSpacing * (inLine - 1) <= available + fitTolerance) {
                    spacing = previousSpacing;
                }
                for (int k = first; k < item; ++k) {
                    const QSizeF size = sizes.at(k);
                    // Each item is centered along y within its line, whose height is that of its
                    // tallest item.
                    const QRectF frame(x, y + (lineHeight - size.height()) / 2, size.width(), size.height());
                    m_items.append(CollectionViewLayoutAttributes::forCell(IndexPath(k, section), turnRect(frame)));
                    x += size.width() + spacing;
                }
                y += lineHeight;
                if (!lastLine)
                    y += lineSpacing;
            }
            y += inset.bottom();
        }

        const QSizeF footerSize =
            turnSize(delegate ? delegate->referenceSizeForFooterInSection(view, this, section).value_or(m_footerReferenceSize)
                              : m_footerReferenceSize);
        if (footerSize.height() > 0) {
            m_supplementary.append(CollectionViewLayoutAttributes::forSupplementaryView(
                CollectionViewLayoutAttributes::sectionFooterKind, IndexPath(0, section),
                turnRect(QRectF(0, y, cross, footerSize.height()))));
            y += footerSize.height();
        }
    }
    // Turned back to real orientation; the cross side excludes the content inset, since cross
    // already had it removed.
    m_contentSize = turnSize(QSizeF(cross, y));
}

QSizeF CollectionViewFlowLayout::collectionViewContentSize()
{
    return m_contentSize;
}

// A linear scan that returns headers and footers before cells, each group in layout order.
// QRectF::intersects needs an overlap of non-empty area, so a zero-sized element is never
// returned.
QList<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect)
{
    QList<CollectionViewLayoutAttributes> found;
    for (const CollectionViewLayoutAttributes& attributes : std::as_const(m_supplementary))
        if (attributes.frame.intersects(rect))
            found.append(attributes);
    for (const CollectionViewLayoutAttributes& attributes : std::as_const(m_items))
        if (attributes.frame.intersects(rect))
            found.append(attributes);
    return found;
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    // Rejects sections outside the last prepared pass and negative items.
    if (path.section < 0 || path.section >= m_sectionStarts.size() || path.item < 0)
        return std::nullopt;
    const qsizetype start = m_sectionStarts.at(path.section);
    // A section ends where the next one starts, the last one at the end of m_items. With starts
    // [0, 3, 3] and 5 items, section 1 spans 3..3 and has no item, and section 2 spans 3..5.
    const qsizetype end = path.section + 1 < m_sectionStarts.size() ? m_sectionStarts.at(path.section + 1)
                                                                    : m_items.size();
    if (start + path.item >= end)
        return std::nullopt;
    return m_items.at(start + path.item);
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const QString& kind, const IndexPath& path)
{
    // Headers and footers are matched by kind and by IndexPath(0, section), the path they were
    // stored with.
    for (const CollectionViewLayoutAttributes& attributes : std::as_const(m_supplementary))
        if (attributes.representedElementKind == kind && attributes.indexPath == path)
            return attributes;
    return std::nullopt;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds)
{
    // Only a size change matters, including a change along the scrolling axis; a pure scroll moves
    // the origin and keeps every frame.
    return newBounds.size() != m_preparedBoundsSize;
}
