// Paint cost of a label and of a button whose text is longer than they can show: a title of a
// hundred characters, ten thousand or a megabyte (range 0), in a one-line label 300 points wide,
// a label of the lines 300 x 60 points hold, and a button 85 x 40 points. "first" sets the text
// and paints, as a list cell does when it shows a new row; "again" paints the same text once more,
// as any repaint over it does. Each iteration draws the view into an image of its size in pixels.
#include "LongTitle.h"
#include "QtBenchmarkMain.h"
#include "ScreenScale.h"
#include "views/Button.h"
#include "views/Label.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

void paint(QWidget& view, QImage& frame)
{
    view.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

void BM_LabelPaint(benchmark::State& state, int numberOfLines, bool newText)
{
    const QString text = longTitle(state.range(0));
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
    button.setTitle(longTitle(state.range(0)));
    QImage frame = ScreenScale::frameFor(button);
    for (auto _ : state)
        paint(button, frame);
}

} // namespace

BENCHMARK_CAPTURE(BM_LabelPaint, oneLineFirst, 1, true)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LabelPaint, oneLineAgain, 1, false)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LabelPaint, linesFirst, 0, true)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LabelPaint, linesAgain, 0, false)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonPaint)->Arg(100)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
