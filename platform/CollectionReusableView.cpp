/*
 * Base for reusable collection items. Reuse preparation and layout attributes do nothing here;
 * subclasses supply that behaviour.
 */
#include "CollectionReusableView.h"

CollectionReusableView::CollectionReusableView(QWidget* parent) : QWidget(parent) {}

CollectionReusableView::~CollectionReusableView() = default;

void CollectionReusableView::prepareForReuse() {}

void CollectionReusableView::applyLayoutAttributes(const CollectionViewLayoutAttributes&) {}
