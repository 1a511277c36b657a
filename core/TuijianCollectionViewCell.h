#pragma once

#include "lists/CollectionViewCell.h"

class ImageView;
class Label;
class View;

// The poster cell: a poster over the whole cell, a dark caption strip 20 points high along its
// bottom with the caption on it, all inside a thin white frame, on the screens' dark background.
// The screens fill movieImg and movieName.
class TuijianCollectionViewCell : public CollectionViewCell
{
    Q_OBJECT
public:
    explicit TuijianCollectionViewCell(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~TuijianCollectionViewCell() override;

    // Lays the views out from the size of the attributes' frame.
    void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) override;

    ImageView* movieImg() const { return m_movieImg; }
    // Replaces the image view (the old one is deleted).
    void setMovieImg(ImageView* movieImg);
    Label* movieName() const { return m_movieName; }
    // Replaces the caption label (the old one is deleted).
    void setMovieName(Label* movieName);

    View* frameView() const { return m_frameView; }
    View* captionStrip() const { return m_captionStrip; }

private:
    void layoutFor(const QSizeF& size);

    View* m_frameView;
    ImageView* m_movieImg;
    View* m_captionStrip;
    Label* m_movieName;
    QSizeF m_size;
};
