#pragma once

class QWidget;

// Integer tags on views, and the depth-first search for one: the view itself first, then each
// child in order, each child's own children before the next child.
void setTag(QWidget* view, int tag);
int tag(const QWidget* view);
QWidget* viewWithTag(QWidget* root, int tag);
