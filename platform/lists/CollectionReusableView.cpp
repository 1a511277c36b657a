/*
 * Gives the pooled list view's two hooks empty defaults; the constructor only passes the parent to
 * View.
 */
#include "lists/CollectionReusableView.h"

CollectionReusableView::CollectionReusableView(QWidget* parent) : View(parent) {}

CollectionReusableView::~CollectionReusableView() = default;

void CollectionReusableView::prepareForReuse() {}

void CollectionReusableView::applyLayoutAttributes(const CollectionViewLayoutAttributes&) {}
