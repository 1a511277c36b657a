/*
 * Builds the poster cell's view tree and lays it out from a size. The constructor stacks the frame
 * view in the content view and puts the image, the translucent strip and the caption inside it, in
 * that order, so later views draw above earlier ones. layoutFor places every view from the last
 * size it was given; it runs on construction when a frame is passed, on each applyLayoutAttributes
 * call, and after either view is replaced. The setters delete the view they replace, adopt the new
 * one into the frame view, and lay out again with the stored size.
 */
#include "TuijianCollectionViewCell.h"

#include "lists/CollectionViewLayoutAttributes.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"


TuijianCollectionViewCell::TuijianCollectionViewCell(const QRectF& frame, QWidget* parent)
    : CollectionViewCell(parent)
{
    setBackgroundColor(QColor(39, 37, 54));

    m_frameView = new View(contentView());
    m_frameView->setObjectName(QStringLiteral("frameView"));
    m_frameView->setBorderWidth(1.25);
    m_frameView->setBorderColor(Qt::white);

    m_movieImg = new ImageView(m_frameView);
    m_movieImg->setObjectName(QStringLiteral("movieImg"));
    m_movieImg->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_movieImg->setClipsToBounds(true);

    m_captionStrip = new View(m_frameView);
    m_captionStrip->setObjectName(QStringLiteral("captionStrip"));
    m_captionStrip->setBackgroundColor(Qt::black);
    m_captionStrip->setOpacity(0.6);

    m_movieName = new Label(m_frameView);
    m_movieName->setObjectName(QStringLiteral("movieName"));
    m_movieName->setFont(Label::systemFont(14));
    m_movieName->setTextColor(Qt::white);
    m_movieName->setNumberOfLines(1);

    // With a null frame, layout waits for the first applyLayoutAttributes call.
    if (!frame.isNull()) {
        setGeometry(frame.toRect());
        layoutFor(frame.size());
    }
}

TuijianCollectionViewCell::~TuijianCollectionViewCell() = default;

void TuijianCollectionViewCell::applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes)
{
    CollectionViewCell::applyLayoutAttributes(attributes);
    // Only the frame's size matters, because every child is placed relative to the cell's own
    // origin.
    layoutFor(attributes.frame.size());
}

void TuijianCollectionViewCell::layoutFor(const QSizeF& size)
{
    // Stored so that the setters can lay the views out again at the same size.
    m_size = size;
    const double w = size.width();
    const double h = size.height();
    m_frameView->setFrame(QRectF(0, 0, w, h));
    if (m_movieImg)
        m_movieImg->setFrame(QRectF(0, 0, w, h));
    // The strip follows the image's frame, or the whole cell when no image view is set.
    const double imageWidth = m_movieImg ? m_movieImg->frame().width() : w;
    const double imageHeight = m_movieImg ? m_movieImg->frame().height() : h;
    // The strip is 20 high along the image's bottom edge. For example, a 120 by 160 cell gives a
    // strip at y 140, 120 wide.
    m_captionStrip->setFrame(QRectF(0, imageHeight - 20, imageWidth, 20));
    const QRectF strip = m_captionStrip->frame();
    // The caption is inset 2.5 on each side of the strip: in the 120-wide example it sits at x 2.5
    // and is 115 wide.
    if (m_movieName)
        m_movieName->setFrame(QRectF(2.5, strip.y(), strip.width() - 5, strip.height()));
}

void TuijianCollectionViewCell::setMovieImg(ImageView* movieImg)
{
    // Passing the current view returns at once; otherwise the view would be deleted and then
    // adopted.
    if (movieImg == m_movieImg)
        return;
    delete m_movieImg;
    m_movieImg = movieImg;
    if (movieImg) {
        movieImg->setParent(m_frameView);
        // Lowering is needed because the new view is the frame view's newest child and would
        // otherwise cover the strip.
        movieImg->lower(); // beneath the strip and the caption
        movieImg->show();
    }
    // The new view is laid out at once from the stored size.
    layoutFor(m_size);
}

void TuijianCollectionViewCell::setMovieName(Label* movieName)
{
    if (movieName == m_movieName)
        return;
    // The old caption is deleted even when the new one is null, which leaves the strip with no
    // text.
    delete m_movieName;
    m_movieName = movieName;
    if (movieName) {
        movieName->setParent(m_frameView);
        movieName->show();
    }
    layoutFor(m_size);
}
