// Scrolling cost of the list views: a 1,000-poster collection view (and a 1,000-row table) at the
// reference screen size, rendered in software after every scroll step, as a frame would be.
// Each iteration is one frame: move the content, lay out what came into view, draw the whole
// view into an image of its size in pixels. "scale" is the device pixel ratio the views are made
// and drawn at (2: twice the points in each direction, as the window draws them when scaled up;
// "pixel_ratio" shows the ratio they drew at). Aim: "frames_per_s" at least 60 (the list scrolls
// at 60 frames a second in software); "live_cells" is the most cell widgets the list held at once.
#include "QtBenchmarkMain.h"
#include "ScreenScale.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewCell.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/CollectionViewFlowLayout.h"
#include "lists/TableView.h"
#include "lists/TableViewCell.h"
#include "lists/TableViewDataSource.h"
#include "views/ImageView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int itemCount = 1000;
const QSize screen(667, 375);

// A poster with a caption strip, the shape of the program's poster cells.
class PosterCell : public CollectionViewCell
{
public:
    PosterCell()
        : poster(new ImageView(contentView()))
        , caption(new QLabel(contentView()))
    {
        setBackgroundColor(QColor(39, 37, 54));
        setBorderColor(Qt::white);
        setBorderWidth(1.25);
        poster->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        poster->setClipsToBounds(true);
        caption->setAutoFillBackground(true);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 153));
        palette.setColor(QPalette::WindowText, Qt::white);
        caption->setPalette(palette);
    }
    void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) override
    {
        const QSizeF size = attributes.size();
        poster->setFrame(QRectF(QPointF(0, 0), size));
        caption->setGeometry(QRectF(0, size.height() - 20, size.width(), 20).toRect());
    }

    ImageView* poster;
    QLabel* caption;
};

QList<QPixmap> posterArt()
{
    QList<QPixmap> art;
    for (int i = 0; i < 8; ++i) {
        QImage image(300, 420, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor::fromHsv(i * 45, 160, 200));
        painter.setPen(Qt::white);
        painter.drawEllipse(QRect(40, 80, 220, 220));
        painter.end();
        art.append(QPixmap::fromImage(image));
    }
    return art;
}

class Posters : public CollectionViewDataSource
{
public:
    QList<QPixmap> art = posterArt();
    int numberOfItemsInSection(CollectionView*, int) override { return itemCount; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, const IndexPath& path) override
    {
        auto* cell = static_cast<PosterCell*>(view->dequeueReusableCell(QStringLiteral("Poster"), path));
        cell->poster->setImage(art.at(path.item % art.size()));
        cell->caption->setText(QStringLiteral("节目 %1").arg(path.item + 1));
        return cell;
    }
};

class Rows : public TableViewDataSource
{
public:
    int numberOfRowsInSection(TableView*, int) override { return itemCount; }
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& path) override
    {
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("Row"));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("Row"));
            cell->setBackgroundColor(Qt::black);
            auto* title = new QLabel(cell->contentView());
            title->setGeometry(0, 2, 200, 30);
            title->setStyleSheet(QStringLiteral("color: white"));
        }
        cell->contentView()->findChild<QLabel*>()->setText(QStringLiteral("第%1集").arg(path.row() + 1));
        return cell;
    }
};

// One frame per iteration: step, lay out, draw. Wraps to the top at the end.
void scrollFrames(benchmark::State& state, ScrollView& view, const std::function<int()>& liveCells)
{
    const double step = double(state.range(0));
    QImage frame = ScreenScale::frameFor(view);
    int most = 0;
    for (auto _ : state) {
        double y = view.contentOffset().y() + step;
        if (y > view.maximumContentOffset().y())
            y = 0;
        view.setContentOffset(QPointF(0, y));
        frame.fill(Qt::black);
        view.render(&frame);
        most = std::max(most, liveCells());
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["live_cells"] = most;
    state.counters["pixel_ratio"] = frame.devicePixelRatio();
}

void BM_PosterGridScroll(benchmark::State& state)
{
    const ScreenScale scale(double(state.range(1)));
    auto* layout = new CollectionViewFlowLayout;
    // Six columns of posters at 0.71 : 1 with 5 points between, as the home grids look.
    const double width = (screen.width() - 5 * 5 - 10) / 6.0;
    layout->setItemSize(QSizeF(width, width / 0.71));
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(5);
    layout->setSectionInset(QMarginsF(5, 5, 5, 5));
    CollectionView view(layout);
    view.setBackgroundColor(QColor(39, 37, 54));
    view.resize(screen);
    view.registerCellClass<PosterCell>(QStringLiteral("Poster"));
    Posters posters;
    view.setDataSource(&posters);
    view.show();
    view.reloadData();
    const int before = CollectionViewCell::liveCount() - view.cellWidgetCount();
    scrollFrames(state, view, [&] { return CollectionViewCell::liveCount() - before; });
}
// Points moved per frame (a slow drag, a brisk one and a fling), at scales 1 and 2.
BENCHMARK(BM_PosterGridScroll)
    ->ArgNames({"step", "scale"})
    ->ArgsProduct({{4, 16, 60}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
const BenchAim gridAim("BM_PosterGridScroll", "frames_per_s", BenchAim::AtLeast, 60);

void BM_TableScroll(benchmark::State& state)
{
    const ScreenScale scale(double(state.range(1)));
    TableView table;
    table.setBackgroundColor(QColor(39, 37, 54));
    table.setRowHeight(35);
    table.resize(screen);
    Rows rows;
    table.setDataSource(&rows);
    table.show();
    table.reloadData();
    scrollFrames(state, table, [&] { return table.cellWidgetCount(); });
}
BENCHMARK(BM_TableScroll)
    ->ArgNames({"step", "scale"})
    ->ArgsProduct({{16, 60}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
const BenchAim tableAim("BM_TableScroll", "frames_per_s", BenchAim::AtLeast, 60);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
