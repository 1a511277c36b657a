/*
 * Builds a menu row with a 20-by-20 icon at x 10 and a 70-wide title label at x 40, both 12 from
 * the top of the content view.
 */
#include "YROMineLeftCell.h"

#include "base/Resources.h"
#include "views/ImageView.h"
#include "views/Label.h"

YROMineLeftCell::YROMineLeftCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
    , m_iconImg(new ImageView(QRectF(10, 12, 20, 20), contentView()))
    , m_textLb(new Label(QRectF(40, 12, 70, 20), contentView()))
{
    setBackgroundColor(QColor());
    m_iconImg->setObjectName("iconImg");
    // The row starts with a default image; iconImg() lets the table replace it.
    m_iconImg->setImage(Resources::image("bg_media_default"));
    m_textLb->setObjectName("textLb");
    m_textLb->setFont(Label::systemFont(14));
    m_textLb->setTextColor(Qt::white);
}

YROMineLeftCell::~YROMineLeftCell() = default;
