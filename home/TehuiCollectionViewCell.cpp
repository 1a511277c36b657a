/*
 * Builds a special-offer card. The constructor creates a bordered, shadowed card view holding a
 * banner, labels with placeholder texts, a price tag and an order button, and gives only the
 * description and network labels provisional frames. applyLayoutAttributes then sizes the card to
 * the frame the list gives the cell and places every child from the card's width and height.
 * getText replaces the description and picks a one-line or two-line height from the measured text.
 * sizeWithString measures text for callers.
 */
#include "TehuiCollectionViewCell.h"

#include "base/Resources.h"
#include "lists/CollectionViewLayoutAttributes.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>

namespace {

Label* makeLabel(QWidget* parent, double pointSize, const QColor& colour, const QString& text)
{
    auto* label = new Label(parent);
    label->setFont(Label::systemFont(pointSize));
    label->setTextColor(colour);
    label->setText(text);
    return label;
}

QRectF bounding(const QString& text, const QFont& font, double width, double height)
{
    const QFontMetricsF metrics(font);
    // Wraps the text at width, and measures it from the top left within the given height.
    return metrics.boundingRect(QRectF(0, 0, width, height), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace

TehuiCollectionViewCell::TehuiCollectionViewCell(const QRectF& frame, QWidget* parent)
    : CollectionViewCell(parent)
{
    setGeometry(frame.toRect());
    const double w = frame.width();
    const double h = frame.height();
    // The card is inset 5 points on each side of the cell: the default 300 × 200 frame gives 290 ×
    // 190.
    m_bgView = new View(QRectF(5, 5, w - 10, h - 10), contentView());
    m_bgView->setObjectName(QStringLiteral("bgView"));
    m_bgView->setBackgroundColor(QColor(26, 25, 72));
    m_bgView->setBorderWidth(0.5);
    m_bgView->setBorderColor(QColor(36, 197, 233));
    auto* shadow = new QGraphicsDropShadowEffect(m_bgView);
    shadow->setColor(QColor(26, 25, 122));
    shadow->setBlurRadius(10); // a radius of 5 points
    shadow->setOffset(2, 2);
    m_bgView->setGraphicsEffect(shadow);

    m_bannerImg = new ImageView(m_bgView);
    m_bannerImg->setObjectName(QStringLiteral("bannerImg"));
    m_orderNameLb = makeLabel(m_bgView, 15, QColor(0, 158, 237), QStringLiteral("产品名字"));
    m_moneyImg = new ImageView(m_bgView);
    m_moneyImg->setImage(Resources::image(QStringLiteral("tehui_shoujia")));
    m_orderMoneyLb = makeLabel(m_bgView, 19, QColor(250, 89, 71), QStringLiteral("20"));
    m_orderIfoLb = makeLabel(m_bgView, 13, Qt::white, QString());
    m_orderIfoLb->setNumberOfLines(2);
    m_orderNetworkLb = makeLabel(m_bgView, 12, Qt::white, QStringLiteral("123G用户限制"));
    m_orderBtn = new Button(m_bgView);
    m_orderBtn->setObjectName(QStringLiteral("orderBtn"));
    m_orderBtn->setImage(Resources::image(QStringLiteral("tehui_dinggou")));
    m_orderBtn->setImageEdgeInsets(QMarginsF(15, 7.5, 15, 7.5));

    const double cardWidth = m_bgView->boundsSize().width();
    // These frames are provisional; applyLayoutAttributes sets every child's frame again.
    m_orderIfoLb->setFrame(QRectF(10, m_orderNameLb->frame().bottom() + 5, cardWidth - 20, 20));
    // Here the row is placed from the cell's height, not the card's.
    m_orderNetworkLb->setFrame(QRectF(10, h - 30, 100, 20));
}

TehuiCollectionViewCell::~TehuiCollectionViewCell() = default;

void TehuiCollectionViewCell::applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes)
{
    CollectionViewCell::applyLayoutAttributes(attributes);
    // The card now fills the whole cell frame from its origin, and the constructor's 5-point
    // margin is gone.
    m_bgView->setFrame(QRectF(QPointF(0, 0), attributes.frame.size()));
    const double Wc = m_bgView->boundsSize().width();
    const double Hc = m_bgView->boundsSize().height();
    // The banner keeps a 250:93 ratio: a 300-wide card gets a banner 111.6 high.
    m_bannerImg->setFrame(QRectF(0, 0, Wc, Wc * 93 / 250));
    const double bannerBottom = m_bannerImg->frame().bottom();
    m_orderNameLb->setFrame(QRectF(10, bannerBottom + 10, 0.7 * Wc, 20));
    const QRectF name = m_orderNameLb->frame();
    // The 8 × 10 tag is centred on the name row 50 points from the right. The price starts at Wc -
    // 42, right where the tag ends.
    m_moneyImg->setFrame(QRectF(Wc - 50, name.center().y() - 5, 8, 10));
    m_orderMoneyLb->setFrame(QRectF(Wc - 42, bannerBottom + 7.5, 0.3 * Wc, 20));
    // At 40 high, the description has room for its two lines.
    m_orderIfoLb->setFrame(QRectF(10, name.bottom() + 5, Wc - 20, 40));
    m_orderNetworkLb->setFrame(QRectF(10, Hc - 30, 100, 20));
    // The order button is 80 × 40 at the right edge, ending 5 points above the card's bottom.
    m_orderBtn->setGeometry(QRectF(Wc - 80, Hc - 45, 80, 40).toRect());
}

void TehuiCollectionViewCell::getText(const QString& text)
{
    m_orderIfoLb->setText(text);
    const double width = m_bgView->boundsSize().width() - 20;
    // Measured one point larger than the label draws it.
    const double measured = bounding(text, Label::systemFont(14), width, 1000).height();
    // A measured height over 30 is taken as more than one line and gets a 40-point frame; anything
    // else gets 20.
    m_orderIfoLb->setFrame(QRectF(10, m_orderNameLb->frame().bottom() + 5, width, measured > 30 ? 40 : 20));
}

QSizeF TehuiCollectionViewCell::sizeWithString(const QString& text, const QFont& font)
{
    // Measures within a 320-wide, 8000-high box, so long texts wrap at 320.
    return bounding(text, font, 320, 8000).size();
}
