#pragma once

#include "lists/CollectionViewCell.h"

class ImageView;
class Label;

// The record cell of the play records and the search results: a poster over the whole cell and
// its name on a translucent black line 20 points high along the bottom. No background, no frame.
class YROMinePlayRecordCollectionViewCell : public CollectionViewCell
{
    Q_OBJECT
public:
    explicit YROMinePlayRecordCollectionViewCell(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~YROMinePlayRecordCollectionViewCell() override;

    void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) override;

    ImageView* movieImg() const { return m_movieImg; }
    void setMovieImg(ImageView* movieImg);
    Label* movieName() const { return m_movieName; }
    void setMovieName(Label* movieName);

private:
    void layoutFor(const QSizeF& size);

    ImageView* m_movieImg;
    Label* m_movieName;
    QSizeF m_size;
};
