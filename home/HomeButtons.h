#pragma once

#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QString>

#include <functional>

class Button;
class QWidget;

// The button columns of the home screens (recommendation kinds, movie genres, hot-clip
// categories) and the selection rule they share with the tab strips: the button tapped last is
// remembered and selected, the first button (which starts selected without being remembered)
// loses its selection when another is chosen.
class HomeButtons
{
public:
    struct Row
    {
        QString title;
        QString image;
        QString selectedImage;
    };

    // One 62-point row per entry, width wide, stacked from the top of parent, tagged from
    // firstTag, the first one selected; each with a separator line along its bottom.
    static QList<Button*> addColumn(QWidget* parent, double width, int firstTag, const QList<Row>& rows,
                                    const QMarginsF& titleInsets, const QMarginsF& imageInsets,
                                    const std::function<void(Button*)>& action);

    // Makes button the selected one. With locks, the selected button takes no taps until another
    // is chosen (it keeps its selected look).
    static void select(Button* button, QPointer<Button>& remembered, QWidget* root, int firstTag, bool locks);

    // The recommendation kinds: 大家在看, 我正在看, 我喜欢看.
    static QList<Row> recommendationRows();

    static constexpr double rowHeight = 62;
};
