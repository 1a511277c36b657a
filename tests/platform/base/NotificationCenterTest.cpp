/*
 * Checks the shared NotificationCenter. Observers registered under a name receive posts of that
 * name with the sender and user info, and a deleted observer object stops receiving. Removal can
 * target one name or all of an observer's names, and a handler may remove another observer while a
 * post is being delivered.
 */
#include "base/NotificationCenter.h"

#include <gtest/gtest.h>

TEST(NotificationCenterTest, DeliversByNameWithSenderAndForgetsDestroyedObservers)
{
    auto& center = NotificationCenter::defaultCenter();
    QObject sender;
    QStringList seen;
    auto* first = new QObject;
    QObject second;
    center.addObserver("changed", first, [&](const Notification& n) {
        seen << "first:" + n.userInfo.value("v").toString();
        EXPECT_EQ(n.sender, &sender);
    });
    center.addObserver("changed", &second, [&](const Notification&) { seen << "second"; });
    center.addObserver("other", &second, [&](const Notification&) { seen << "other"; });

    // Both 'changed' observers run, in the order they were added, and the 'other' observer is not
    // called.
    center.post("changed", &sender, {{"v", 1}});
    EXPECT_EQ(seen, (QStringList{"first:1", "second"}));

    delete first;
    seen.clear();
    center.post("changed", &sender);
    EXPECT_EQ(seen, QStringList{"second"});

    center.removeObserver(&second, "changed");
    seen.clear();
    center.post("changed");
    center.post("other");
    EXPECT_EQ(seen, QStringList{"other"});
    // The center is shared by every test, so the remaining registration on 'other' is dropped
    // before second is destroyed.
    center.removeObserver(&second);
}

TEST(NotificationCenterTest, AHandlerMayRemoveAnotherObserverDuringDelivery)
{
    auto& center = NotificationCenter::defaultCenter();
    QObject a, b;
    int bCalls = 0;
    center.addObserver("n", &a, [&](const Notification&) { center.removeObserver(&b); });
    center.addObserver("n", &b, [&](const Notification&) { ++bCalls; });
    center.post("n");
    // b was removed before its turn came, so it is not called even though delivery had already
    // started.
    EXPECT_EQ(bCalls, 0);
    center.removeObserver(&a);
}
