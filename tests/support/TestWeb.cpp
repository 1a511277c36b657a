/*
 * Helpers for tests of web pages. Clicks are aimed at the engine's own widget and retried until
 * the page reacts, and /proc and the mapped libraries show what runs.
 */
#include "TestWeb.h"

#include "MappedLibraries.h"
#include "TestWait.h"
#include "web/WebView.h"

#include <QFile>
#include <QTest>

bool engineMapped()
{
    return libraryMapped("libQt6WebEngineCore");
}

void tapCentre(WebView* view)
{
    QWidget* content = view->contentWidget();
    if (!content)
        return;
    // The focus proxy, when there is one, is the widget that takes the engine's mouse input.
    QWidget* target = content->focusProxy() ? content->focusProxy() : content;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
}

bool tapUntil(WebView* view, const std::function<bool()>& condition)
{
    // 30000 / 300 = 100 taps, each followed by up to 300 ms of waiting, so roughly webWaitMs in
    // all.
    for (int attempt = 0; attempt < webWaitMs / 300; ++attempt) {
        tapCentre(view);
        if (waitUntil(condition, 300))
            return true;
    }
    return false;
}

bool clickUntilLeaving(WebView* view)
{
    const QUrl before = view->url();
    // A changed address or a load in progress both count as leaving.
    return tapUntil(view, [&] { return view->url() != before || view->isLoading(); });
}

void flushWebEvents(int ms)
{
    // The condition never holds, so this always runs for the full ms.
    waitUntil([] { return false; }, ms);
}

bool processRuns(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter comes two characters after the last ')', because the command name in
    // parentheses may itself hold parentheses. 'Z' is a process that finished but was not reaped.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line[close + 2] != 'Z';
}
