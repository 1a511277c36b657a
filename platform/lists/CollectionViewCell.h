#pragma once

#include "lists/CollectionReusableView.h"

#include <QPointer>

// One item of a collection view. Subclasses put their children into contentView() (which always
// fills the cell) and may override setSelected / setHighlighted to show those states (call the
// base to keep the flag and the selected background). prepareForReuse() clears both states;
// subclasses that override it call the base.
//
// Stacking, bottom to top: backgroundView, selectedBackgroundView (shown while selected or
// highlighted), contentView. Both background views are optional and fill the cell.
class CollectionViewCell : public CollectionReusableView
{
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget* parent = nullptr);
    ~CollectionViewCell() override;

    View* contentView() const { return m_contentView; }

    // The cell takes ownership of the view; a previous one is deleted. Null removes it.
    void setBackgroundView(QWidget* view);
    QWidget* backgroundView() const { return m_backgroundView; }
    void setSelectedBackgroundView(QWidget* view);
    QWidget* selectedBackgroundView() const { return m_selectedBackgroundView; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);

    // Shown while a press rests on the cell.
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

    void prepareForReuse() override;

    // Cells of this class (and subclasses) alive in the program: lets tests and benches check
    // that a long list reuses a bounded number of widgets.
    static int liveCount();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restack();
    void updateSelectedBackground();

    View* m_contentView;
    QPointer<QWidget> m_backgroundView;
    QPointer<QWidget> m_selectedBackgroundView;
    bool m_selected = false;
    bool m_highlighted = false;
};
