// Paint cost of a label and of a button whose text is longer than they can show: a title of a
// hundred characters, ten thousand or a megabyte (range 0), in a one-line label 300 points wide,
// a label of the lines 300 x 60 points hold, and a button 85 x 40 points. "first" sets the text
// and paints, as a list cell does when it shows a new row; "again" paints the same text once more,
// as any repaint over it does. Each iteration draws the view into an image of its size in pixels.
//
// BM_AlertShow: a notice whose title and text are each that long, made, shown in the window and
// painted, as a server's notice comes; BM_AlertRepaint: the window painted again over it. Aim:
// under 50 ms for a megabyte (a notice of a megabyte froze the window for 8 s before its texts were
// cut, and every repaint behind it took a second). BM_ToastShow: a message toast made and painted
// over a screen; aim: under 20 ms for a megabyte (a toast of a megabyte froze it for 10 s). Past
// its aim a benchmark fails with the figure.
#include "QtBenchmarkMain.h"
#include "ScreenScale.h"
#include "views/Button.h"
#include "views/Label.h"
#include "window/AlertView.h"
#include "window/Toast.h"
#include "window/Window.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>

namespace {

QString titleOf(qsizetype length)
{
    QString text;
    text.reserve(length + 32);
    while (text.size() < length)
        text += QStringLiteral("一个很长的片名 A long title ");
    return text.left(length);
}

void paint(QWidget& view, QImage& frame)
{
    view.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

void BM_LabelPaint(benchmark::State& state, int numberOfLines, bool newText)
{
    const QString text = titleOf(state.range(0));
    const QString other = text + QStringLiteral("!");
    Label label(QRectF(0, 0, 300, numberOfLines == 1 ? 20 : 60));
    label.setFont(Label::systemFont(14));
    label.setNumberOfLines(numberOfLines);
    label.setText(text);
    QImage frame = ScreenScale::frameFor(label);
    paint(label, frame);
    bool flip = false;
    for (auto _ : state) {
        if (newText) {
            // A text of its own each time, as a reused cell gets.
            label.setText((flip = !flip) ? other : text);
        }
        paint(label, frame);
    }
}

void BM_ButtonPaint(benchmark::State& state)
{
    Button button;
    button.resize(85, 40);
    button.setTitleFont(Label::systemFont(13));
    button.setTitle(titleOf(state.range(0)));
    QImage frame = ScreenScale::frameFor(button);
    for (auto _ : state)
        paint(button, frame);
}

// Fails the benchmark when the mean of its iterations is past aimMs for a megabyte.
void holdToAim(benchmark::State& state, double totalMs, double aimMs)
{
    const double mean = totalMs / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["mean_ms"] = mean;
    if (state.range(0) >= (1 << 20) && mean > aimMs)
        state.SkipWithError(QString("%1 ms, past the aim of %2 ms").arg(mean).arg(aimMs).toUtf8().constData());
}

void BM_AlertShow(benchmark::State& state)
{
    const QString text = titleOf(state.range(0));
    Window window;
    window.makeKeyAndVisible();
    QImage frame = ScreenScale::frameFor(window);
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto* alert = new AlertView(text, text, nullptr, {}, {QStringLiteral("知道啦")});
        alert->show();
        paint(window, frame);
        totalMs += timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        delete alert;
        state.ResumeTiming();
    }
    holdToAim(state, totalMs, 50);
}

void BM_AlertRepaint(benchmark::State& state)
{
    const QString text = titleOf(state.range(0));
    Window window;
    window.makeKeyAndVisible();
    QImage frame = ScreenScale::frameFor(window);
    auto* alert = new AlertView(text, text, nullptr, {}, {QStringLiteral("知道啦")});
    alert->show();
    paint(window, frame);
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        paint(window, frame);
        totalMs += timer.nsecsElapsed() / 1e6;
    }
    delete alert;
    holdToAim(state, totalMs, 50);
}

void BM_ToastShow(benchmark::State& state)
{
    const QString text = titleOf(state.range(0));
    QWidget view;
    view.resize(667, 375);
    QImage frame = ScreenScale::frameFor(view);
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Toast* toast = Toast::show(&view, text, {QSizeF(333.5, 58), 131.25, 0.8, 2000});
        paint(view, frame);
        totalMs += timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        delete toast;
        state.ResumeTiming();
    }
    holdToAim(state, totalMs, 20);
}

} // namespace

BENCHMARK(BM_AlertShow)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlertRepaint)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToastShow)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelPaint, oneLineFirst, 1, true)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LabelPaint, oneLineAgain, 1, false)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LabelPaint, linesFirst, 0, true)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LabelPaint, linesAgain, 0, false)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonPaint)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
