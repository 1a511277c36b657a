#pragma once

#include "lists/CollectionViewCell.h"

#include <QFont>
#include <QSizeF>

class Button;
class ImageView;
class Label;
class View;

// One special-offer product on a card: a banner picture across the top, the product name, the
// price beside its tag, a description of up to two lines, the networks the offer is limited to,
// and an order button (without an action until the caller gives it one). It shows placeholder
// texts until the caller sets its labels, and lays itself out from the frame the list gives it.
class TehuiCollectionViewCell : public CollectionViewCell
{
    Q_OBJECT
public:
    explicit TehuiCollectionViewCell(const QRectF& frame = QRectF(0, 0, 300, 200), QWidget* parent = nullptr);
    ~TehuiCollectionViewCell() override;

    void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) override;

    // Puts text into the description and gives it one line's height or two, as the text needs.
    void getText(const QString& text);
    // The size of text's bounding rectangle in font, at most 320 wide.
    static QSizeF sizeWithString(const QString& text, const QFont& font);

    ImageView* bannerImg() const { return m_bannerImg; }
    Label* orderNameLb() const { return m_orderNameLb; }
    Label* orderMoneyLb() const { return m_orderMoneyLb; }
    Label* orderIfoLb() const { return m_orderIfoLb; }
    Label* orderNetworkLb() const { return m_orderNetworkLb; }
    Button* orderBtn() const { return m_orderBtn; }
    View* cardView() const { return m_bgView; }
    ImageView* moneyImg() const { return m_moneyImg; }

private:
    View* m_bgView;
    ImageView* m_bannerImg;
    Label* m_orderNameLb;
    ImageView* m_moneyImg;
    Label* m_orderMoneyLb;
    Label* m_orderIfoLb;
    Label* m_orderNetworkLb;
    Button* m_orderBtn;
};
