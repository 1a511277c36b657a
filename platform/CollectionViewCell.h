#pragma once

#include "CollectionReusableView.h"

// One item of a collection view. Subclasses lay out their own children and may override
// setSelected / setHighlighted to show those states (call the base to keep the flag).
// prepareForReuse() (from the base) clears the selected and highlighted states; subclasses that
// override it call the base first.
class CollectionViewCell : public CollectionReusableView
{
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget* parent = nullptr);
    ~CollectionViewCell() override;

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);

    // Shown while a press rests on the cell.
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

    void prepareForReuse() override;

    // Cells of this class (and subclasses) alive in the program: lets tests and benches check
    // that a long list reuses a bounded number of widgets.
    static int liveCount();

private:
    bool m_selected = false;
    bool m_highlighted = false;
};
