/*
 * Builds the shared widgets of the account form screens, each created as a child of the given
 * parent and styled from the header's colour constants and CodeCountdown's idle look.
 * animateOffset is the one piece with behaviour: it stops earlier offset animations on the same
 * form and runs a new Animation from the current content offset to the target.
 */
#include "FormScreenParts.h"

#include "CodeCountdown.h"
#include "HyperlinksButton.h"
#include "base/Resources.h"
#include "lists/ScrollView.h"
#include "time/Animation.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/TextField.h"
#include "views/View.h"

Button* FormScreenParts::backButton(QWidget* screen, std::function<void()> back)
{
    auto* button = new Button(screen);
    button->setObjectName("backButton");
    // The fixed 80 by 44 frame covers the left end of the 44-point bar; the arrow sits inside it
    // at (10, 13).
    button->setGeometry(0, 0, 80, 44);
    auto* arrow = new ImageView(QRectF(10, 13, 18, 18), button);
    arrow->setImage(Resources::image("btn_back"));
    button->setTapAction(std::move(back));
    return button;
}

Label* FormScreenParts::title(QWidget* screen, const QRectF& frame, const QString& text)
{
    auto* label = new Label(frame, screen);
    label->setObjectName("titleLabel");
    label->setText(text);
    label->setFont(Label::systemFont(17));
    label->setTextColor(Qt::white);
    return label;
}

ImageView* FormScreenParts::barLine(QWidget* screen, double W)
{
    // y 43 with height 1 puts the line on the bar's last point row, just above the form, which
    // starts at 44.
    auto* line = new ImageView(QRectF(0, 43, W, 1), screen);
    line->setImage(Resources::image("line2"));
    return line;
}

ScrollView* FormScreenParts::form(QWidget* screen, double W, double H)
{
    auto* scroll = new ScrollView(screen);
    scroll->setObjectName("bottomScrollView");
    // Starting at 44 and H − 44 tall, the form fills the screen below the bar; for example, H 320
    // gives a 276-point form.
    scroll->setFrame(QRectF(0, 44, W, H - 44));
    scroll->setBounces(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    return scroll;
}

View* FormScreenParts::row(QWidget* parent, const QRectF& frame)
{
    auto* row = new View(frame, parent);
    row->setBackgroundColor(rowColor());
    row->setBorderWidth(0.5);
    row->setBorderColor(rowBorderColor());
    return row;
}

TextField* FormScreenParts::field(QWidget* row, const QRectF& frame, const QString& placeholder)
{
    auto* field = new TextField(frame, row);
    field->setFont(Label::systemFont(14));
    field->setTextColor(Qt::white);
    field->setClearButtonMode(TextField::ClearButtonMode::WhileEditing);
    field->setPlaceholderText(placeholder);
    field->setPlaceholderColor(placeholderColor());
    return field;
}

HyperlinksButton* FormScreenParts::getCodeButton(QWidget* row, const QRectF& frame)
{
    auto* button = new HyperlinksButton(frame, row);
    button->setObjectName("getYanzhengmaBtn");
    // Starting from CodeCountdown's idle title and colours makes a new button look the same as one
    // that stop has restored.
    button->setTitle(CodeCountdown::idleTitle());
    button->setTitleFont(Label::systemFont(13));
    button->setTitleColor(CodeCountdown::idleColor());
    button->setLineColor(CodeCountdown::idleColor());
    return button;
}

void FormScreenParts::animateOffset(ScrollView* form, const QPointF& offset)
{
    if (!form)
        return;
    // A new move takes over from one still running.
    static const QString name = QStringLiteral("formOffsetAnimation");
    // Running moves are found by object name among the form's direct children, so the name set
    // below is what marks them; stopping them keeps two animations from writing the offset at
    // once.
    for (Animation* running : form->findChildren<Animation*>(name, Qt::FindDirectChildrenOnly))
        running->stop();
    const QPointF from = form->contentOffset();
    // Linear interpolation by the progress t: moving from (0, 0) to (0, 120), t 0.25 sets (0, 30).
    Animation* animation = Animation::run(form, offsetAnimationMs, [form, from, offset](double t) {
        form->setContentOffset(from + (offset - from) * t);
    });
    animation->setObjectName(name);
}
