/*
 * Builds the play-record cell: a poster filling the content view, with the name laid on a
 * translucent black line across its bottom. layoutFor places both from the last size it was given;
 * it runs on construction when a frame is passed, on each applyLayoutAttributes call, and after
 * either view is replaced. The setters delete the old view, adopt the new one into the content
 * view, and lay out again.
 */
#include "YROMinePlayRecordCollectionViewCell.h"

#include "lists/CollectionViewLayoutAttributes.h"
#include "views/ImageView.h"
#include "views/Label.h"

YROMinePlayRecordCollectionViewCell::YROMinePlayRecordCollectionViewCell(const QRectF& frame, QWidget* parent)
    : CollectionViewCell(parent)
{
    m_movieImg = new ImageView(contentView());
    m_movieImg->setObjectName(QStringLiteral("movieImg"));
    m_movieImg->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_movieImg->setClipsToBounds(true);

    m_movieName = new Label(contentView());
    m_movieName->setObjectName(QStringLiteral("movieName"));
    m_movieName->setFont(Label::systemFont(14));
    m_movieName->setTextColor(Qt::white);
    m_movieName->setBackgroundColor(Qt::black);
    // The label's black background makes the line; because opacity applies to the whole label, the
    // text is also drawn at 0.6.
    m_movieName->setOpacity(0.6); // the whole label, text included
    m_movieName->setNumberOfLines(1);

    // With a null frame, layout waits for the first applyLayoutAttributes call.
    if (!frame.isNull()) {
        setGeometry(frame.toRect());
        layoutFor(frame.size());
    }
}

YROMinePlayRecordCollectionViewCell::~YROMinePlayRecordCollectionViewCell() = default;

void YROMinePlayRecordCollectionViewCell::applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes)
{
    CollectionViewCell::applyLayoutAttributes(attributes);
    layoutFor(attributes.frame.size());
}

void YROMinePlayRecordCollectionViewCell::layoutFor(const QSizeF& size)
{
    // Stored so that the setters can lay the views out again at the same size.
    m_size = size;
    if (m_movieImg)
        m_movieImg->setFrame(QRectF(0, 0, size.width(), size.height()));
    // Without an image view, the name line is placed against the whole cell.
    const QRectF image = m_movieImg ? m_movieImg->frame() : QRectF(QPointF(0, 0), size);
    if (m_movieName)
        m_movieName->setFrame(QRectF(0, image.height() - 20, image.width(), 20));
}

void YROMinePlayRecordCollectionViewCell::setMovieImg(ImageView* movieImg)
{
    if (movieImg == m_movieImg)
        return;
    delete m_movieImg;
    m_movieImg = movieImg;
    if (movieImg) {
        movieImg->setParent(contentView());
        // Lowered so that a replacement image stays beneath the name line.
        movieImg->lower();
        movieImg->show();
    }
    layoutFor(m_size);
}

void YROMinePlayRecordCollectionViewCell::setMovieName(Label* movieName)
{
    if (movieName == m_movieName)
        return;
    // The old view is deleted even when the new pointer is null.
    delete m_movieName;
    m_movieName = movieName;
    if (movieName) {
        movieName->setParent(contentView());
        movieName->show();
    }
    layoutFor(m_size);
}
