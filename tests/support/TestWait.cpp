/*
 * Waits through QTest::qWaitFor, which processes events between checks of the condition until it
 * holds or the time runs out.
 */
#include "TestWait.h"

#include <QTest>

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}
