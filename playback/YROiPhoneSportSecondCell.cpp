/*
 * Lays out a fixed channel row in the cell's content view: a 50-point logo on the left, and to its
 * right two white centred labels, the name above the date, with texts and image fixed at
 * construction.
 */
#include "YROiPhoneSportSecondCell.h"

#include "base/Resources.h"
#include "views/ImageView.h"
#include "views/Label.h"

YROiPhoneSportSecondCell::YROiPhoneSportSecondCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(QColor());

    m_iconImg = new ImageView(QRectF(10, 5, 50, 50), contentView());
    m_iconImg->setObjectName(QStringLiteral("iconImg"));
    m_iconImg->setImage(Resources::image(QStringLiteral("logo_zhejiangweishi")));
    m_iconImg->show();

    // Gives both labels the same white, centred style and parents them to contentView; only frame,
    // text and font size differ.
    const auto makeLabel = [this](const QRectF& frame, const QString& text, double fontSize) {
        auto* label = new Label(frame, contentView());
        label->setText(text);
        label->setFont(Label::systemFont(fontSize));
        label->setTextColor(Qt::white);
        label->setTextAlignment(Qt::AlignHCenter);
        label->show();
        return label;
    };
    m_tvNameLb = makeLabel(QRectF(65, 10, 80, 20), QStringLiteral("浙江卫视"), 15);
    m_tvNameLb->setObjectName(QStringLiteral("tvNameLb"));
    // Same x and width as the name, 20 points lower.
    m_tvIfoLb = makeLabel(QRectF(65, 30, 80, 20), QStringLiteral("3月2日"), 12);
    m_tvIfoLb->setObjectName(QStringLiteral("tvIfoLb"));
}

YROiPhoneSportSecondCell::~YROiPhoneSportSecondCell() = default;
