#pragma once

#include "views/Button.h"

#include <QColor>
#include <QLineF>
#include <optional>

// A button that draws a line under its title, so that it reads as a link: 5 points below the
// title's baseline, exactly as long as the title, in the line colour (black until one is set).
class HyperlinksButton : public Button
{
    Q_OBJECT
public:
    explicit HyperlinksButton(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~HyperlinksButton() override;

    void setLineColor(const QColor& color);
    std::optional<QColor> lineColor() const { return m_lineColor; }

    // The underline for a title drawn in titleFrame with a font of the given descender (a
    // negative number).
    static QLineF underline(const QRectF& titleFrame, double descender);
    QLineF currentUnderline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawRect(QPainter& painter, const QRectF& rect);

private:
    std::optional<QColor> m_lineColor;
};
