#include "HyperlinksButton.h"
#include "YarroTest.h"

#include <QFontMetricsF>

class HyperlinksButtonTest : public YarroTest {};

TEST_F(HyperlinksButtonTest, TheLineSitsFivePointsBelowTheBaseline)
{
    // A title at y 10, 20 high, with a descender of -3: the line at y 32 across the title.
    EXPECT_EQ(HyperlinksButton::underline(QRectF(12, 10, 60, 20), -3), QLineF(12, 32, 72, 32));
}

TEST_F(HyperlinksButtonTest, TheLineIsDrawnUnderTheTitleInItsColour)
{
    QWidget page;
    page.resize(200, 60);
    page.setAutoFillBackground(true);
    page.setPalette(QPalette(Qt::white));
    auto* button = new HyperlinksButton(QRectF(0, 0, 200, 60), &page);
    button->setTitle(QStringLiteral("获取验证码"));
    button->setTitleColor(Qt::white); // only the line shows on the white page
    page.show();

    const QLineF line = button->currentUnderline();
    const QRectF title = button->titleRect();
    EXPECT_DOUBLE_EQ(line.length(), title.width());
    EXPECT_DOUBLE_EQ(line.y1(), title.bottom() - QFontMetricsF(button->titleFont()).descent() + 5);
    EXPECT_FALSE(button->lineColor().has_value());

    const int y = int(line.y1());
    const int x = int(line.center().x());
    QImage image = page.grab().toImage();
    EXPECT_LT(qGray(image.pixel(x, y)), 128); // black without a line colour
    EXPECT_EQ(QColor(image.pixel(int(line.x2()) + 3, y)), QColor(Qt::white)); // no longer than the title

    button->setLineColor(Qt::red);
    image = page.grab().toImage();
    const QColor c(image.pixel(x, y));
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 128);
}
