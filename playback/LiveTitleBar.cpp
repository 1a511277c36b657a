/*
 * Builds the live screens' 44-point top bar from a View with a divider picture, a back button and
 * a title label, shows all of them at once, and returns the back button.
 */
#include "LiveTitleBar.h"

#include "base/Resources.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"

Button* LiveTitleBar::add(QWidget* screen, double width, const QColor& background, const QString& title,
                          int fontSize, const std::function<void()>& back)
{
    auto* topBar = new View(QRectF(0, 0, width, 44), screen);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setBackgroundColor(background);
    topBar->show();

    // 1.5 points tall at 42.5, so the divider ends exactly at the bar's 44-point foot.
    auto* line = new ImageView(QRectF(0, 42.5, width, 1.5), topBar);
    line->setImage(Resources::image(QStringLiteral("line2")));
    line->show();

    auto* backButton = new Button(topBar);
    backButton->setObjectName(QStringLiteral("backButton"));
    // The tap area is 80 by 44, far larger than the 18-point arrow drawn inside it.
    backButton->setGeometry(0, 0, 80, 44);
    backButton->setTapAction(back);
    backButton->show();
    auto* backImage = new ImageView(QRectF(10, 13, 18, 18), backButton);
    backImage->setImage(Resources::image(QStringLiteral("btn_back")));
    backImage->show();

    // Starts 50 in and is width − 100 wide, leaving equal 50-point margins so the title centres on
    // the screen.
    auto* titleLabel = new Label(QRectF(50, 12, width - 100, 20), topBar);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFont(Label::systemFont(fontSize));
    titleLabel->setTextColor(Qt::white);
    titleLabel->setTextAlignment(Qt::AlignHCenter);
    titleLabel->setText(title);
    titleLabel->show();
    return backButton;
}
