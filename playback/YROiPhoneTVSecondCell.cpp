/*
 * Builds a channel table row: a white 50x50 logo box, a name label that can wrap to two lines, and
 * a hidden quality label. getText sets the name and moves its label to fit the name.
 * setSelectionState swaps the row background between the selected-row picture and none, and
 * records the state for selectionState().
 */
#include "YROiPhoneTVSecondCell.h"

#include "base/Resources.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"

#include <QPalette>

YROiPhoneTVSecondCell::YROiPhoneTVSecondCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(QColor());

    auto* logoBox = new View(QRectF(10, 5, 50, 50), contentView());
    logoBox->setObjectName(QStringLiteral("logoBox"));
    logoBox->setBackgroundColor(Qt::white);
    logoBox->show();

    // Starts with a fixed logo picture; the channel table replaces it with an image loaded from
    // the channel's link.
    m_iconImg = new ImageView(QRectF(0, 4.6, 46.75, 40.8), logoBox);
    m_iconImg->setObjectName(QStringLiteral("iconImg"));
    m_iconImg->setImage(Resources::image(QStringLiteral("logo_zhejiangweishi")));
    m_iconImg->show();

    m_tvNameLb = new Label(QRectF(61.75, 20, 95, 20), contentView());
    m_tvNameLb->setObjectName(QStringLiteral("tvNameLb"));
    // A placeholder name that stays until getText sets the real one.
    m_tvNameLb->setText(QStringLiteral("浙江卫视"));
    m_tvNameLb->setNumberOfLines(2);
    m_tvNameLb->setFont(Label::systemFont(13));
    m_tvNameLb->setTextColor(Qt::white);
    m_tvNameLb->show();

    // Made without a parent and then parented to the cell itself, not to the content view.
    m_tvIfoLb = new Label(QRectF(156.75, 20, 30, 20));
    m_tvIfoLb->setObjectName(QStringLiteral("tvIfoLb"));
    m_tvIfoLb->setText(QStringLiteral("高清"));
    m_tvIfoLb->setFont(Label::systemFont(12));
    m_tvIfoLb->setTextColor(Qt::white);
    m_tvIfoLb->setParent(this);
    m_tvIfoLb->hide();
}

YROiPhoneTVSecondCell::~YROiPhoneTVSecondCell() = default;

void YROiPhoneTVSecondCell::getText(const QString& name)
{
    m_tvNameLb->setText(name);
    // A name under 8 characters gets a one-line label 20 high at y 20. From 8 characters on, the
    // label grows to 40 high at y 10 to hold two lines; "浙江卫视" (4 characters), for example, stays
    // on one line. Both cases move the label from x 61.75 to 66.75.
    if (name.size() < 8)
        m_tvNameLb->setFrame(QRectF(66.75, 20, 95, 20));
    else
        m_tvNameLb->setFrame(QRectF(66.75, 10, 95, 40));
}

void YROiPhoneTVSecondCell::setSelectionState(bool selectionState)
{
    m_selectionState = selectionState;
    if (selectionState) {
        // A new picture view is made on each selection.
        auto* pattern = new ImageView;
        pattern->setImage(Resources::image(QStringLiteral("bg_nav_xuanzhong")));
        setBackgroundView(pattern);
    } else {
        setBackgroundView(nullptr);
    }
    // Repaints so the background change shows at once.
    update();
}
