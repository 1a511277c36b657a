/*
 * Checks that viewWithTag searches a widget tree depth first, testing the root before its
 * children, and returns null when no widget carries the tag.
 */
#include "views/ViewTag.h"

#include <gtest/gtest.h>

#include <QWidget>

TEST(ViewTagTest, FindsTheViewItselfThenChildrenDepthFirst)
{
    QWidget root;
    auto* a = new QWidget(&root);
    auto* aChild = new QWidget(a);
    auto* b = new QWidget(&root);
    setTag(aChild, 7);
    setTag(b, 7);
    EXPECT_EQ(viewWithTag(&root, 7), aChild); // a's subtree comes before b
    setTag(&root, 7);
    EXPECT_EQ(viewWithTag(&root, 7), &root);
    EXPECT_EQ(viewWithTag(&root, 99), nullptr);
    EXPECT_EQ(tag(b), 7);
}
