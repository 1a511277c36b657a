#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;
class WebView;

// Web pages in tests: the engine takes a while to start the first time.
constexpr int webWaitMs = 30000;

// Whether the browser engine's library is mapped into this process.
bool engineMapped();
// A left click at the centre of the page (the engine's own widget takes the mouse).
void tapCentre(WebView* view);
// Taps the centre of the page, a little apart, until condition holds (a page takes input only
// once it has drawn itself).
bool tapUntil(WebView* view, const std::function<bool()>& condition);
// Taps until the page starts leaving its address.
bool clickUntilLeaving(WebView* view);
// Lets the engine run for a while (it reports from other threads and processes).
void flushWebEvents(int ms = 300);
// Whether a process runs (a finished one that was not reaped yet does not).
bool processRuns(qint64 pid);
