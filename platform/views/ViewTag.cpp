/*
 * Keeps an integer tag as a dynamic property on a widget and searches widget trees for it depth
 * first.
 */
#include "views/ViewTag.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* tagProperty = "yarroTag";
}

void setTag(QWidget* view, int tag)
{
    if (view)
        view->setProperty(tagProperty, tag);
}

int tag(const QWidget* view)
{
    // Untagged or null views read as 0, so searching for 0 finds the first untagged widget.
    return view ? view->property(tagProperty).toInt() : 0;
}

QWidget* viewWithTag(QWidget* root, int wanted)
{
    if (!root)
        return nullptr;
    if (tag(root) == wanted)
        return root;
    // Non-widget children are skipped.
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            if (QWidget* found = viewWithTag(widget, wanted))
                return found;
    }
    return nullptr;
}
