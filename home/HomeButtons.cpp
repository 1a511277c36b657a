/*
 * Builds the home screens' button columns and enforces the single-selection rule among them.
 * addColumn stacks one tagged button per row, and each tap runs the given action with that button.
 * select then moves the selection: the caller keeps the last button in a QPointer, and the first
 * button is found by its tag under root.
 */
#include "HomeButtons.h"

#include "base/Resources.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"

QList<Button*> HomeButtons::addColumn(QWidget* parent, double width, int firstTag, const QList<Row>& rows,
                                      const QMarginsF& titleInsets, const QMarginsF& imageInsets,
                                      const std::function<void(Button*)>& action)
{
    QList<Button*> buttons;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto* button = new Button(parent);
        // Row i starts at rowHeight * i, so the third row (i = 2) spans y 124 to 186.
        button->setGeometry(QRectF(0, rowHeight * i, width, rowHeight).toRect());
        button->setContentHorizontalAlignment(Qt::AlignHCenter);
        button->setTitleFont(Label::systemFont(14));
        setTag(button, firstTag + int(i));
        button->setTitle(rows[i].title);
        button->setTitleColor(Qt::white);
        button->setTitleColor(QColor(0, 158, 237), Button::Selected);
        button->setTitleEdgeInsets(titleInsets);
        button->setImage(Resources::image(rows[i].image));
        button->setImage(Resources::image(rows[i].selectedImage), Button::Selected);
        button->setImageEdgeInsets(imageInsets);
        // The action receives the tapped button itself, so one callback can serve the whole column
        // and hand that button on to select.
        button->setTapAction([button, action] { action(button); });
        // The separator is a child of the button and sits on its last point row, so it moves and
        // hides with the button.
        auto* separator = new ImageView(QRectF(0, rowHeight - 1, width, 1), button);
        separator->setImage(Resources::image(QStringLiteral("bg_nav_fengexian")));
        buttons.append(button);
    }
    if (!buttons.isEmpty())
        buttons.first()->setSelected(true);
    return buttons;
}

void HomeButtons::select(Button* button, QPointer<Button>& remembered, QWidget* root, int firstTag, bool locks)
{
    if (!button)
        return;
    // The previous button is released only on a change: tapping the remembered button again leaves
    // it selected and, with locks, disabled.
    if (button != remembered) {
        if (remembered) {
            remembered->setSelected(false);
            remembered->setEnabled(true);
        }
        remembered = button;
    }
    button->setSelected(true);
    if (locks)
        button->setEnabled(false);
    // The first button was never stored in remembered, so it is looked up by tag and cleared
    // whenever a button with another tag is chosen.
    if (tag(button) != firstTag)
        if (auto* first = qobject_cast<Button*>(viewWithTag(root, firstTag)))
            first->setSelected(false);
}

QList<HomeButtons::Row> HomeButtons::recommendationRows()
{
    return {{QStringLiteral("大家在看"), QStringLiteral("tuijianbtn_all_white"), QStringLiteral("tuijianbtn_all_blue")},
            {QStringLiteral("我正在看"), QStringLiteral("tuijianbtn_zhengzaikan_white"),
             QStringLiteral("tuijianbtn_zhengzaikan_blue")},
            {QStringLiteral("我喜欢看"), QStringLiteral("tuijianbtn_xihuan_white"), QStringLiteral("tuijianbtn_xihuan_blue")}};
}
