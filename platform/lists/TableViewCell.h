#pragma once

#include "lists/CollectionReusableView.h"

#include <QColor>
#include <QPointer>

// One row of a table view. Subclasses put their children into contentView() (which always fills
// the cell) and may override setSelected / setHighlighted to show those states (call the base
// to keep the flag and the selected background). prepareForReuse() clears both states;
// subclasses that override it call the base.
//
// Stacking, bottom to top: the cell's own background colour (white at first), backgroundView,
// selectedBackgroundView (shown while selected or highlighted, unless the selection style is
// None; without one of its own the Default style shows a light grey), contentView, and the
// separator line the table draws along the bottom edge.
class TableViewCell : public CollectionReusableView
{
    Q_OBJECT
public:
    enum class Style { Default };
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(QWidget* parent = nullptr);
    // A cell made by the data source when the table had none to reuse: its reuse identifier is
    // the one it was asked for, so that the table pools it when it scrolls out.
    TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~TableViewCell() override;

    Style style() const { return m_style; }
    View* contentView() const { return m_contentView; }

    // The cell takes ownership of the view; a previous one is deleted. Null removes it.
    void setBackgroundView(QWidget* view);
    QWidget* backgroundView() const { return m_backgroundView; }
    void setSelectedBackgroundView(QWidget* view);
    QWidget* selectedBackgroundView() const { return m_selectedBackgroundView; }

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    void prepareForReuse() override;

    // Set by the table: the line along the bottom edge, from leftInset to the right edge.
    void setSeparator(bool visible, const QColor& color, double leftInset);
    bool isSeparatorVisible() const;

    // The light grey the Default selection style shows.
    static QColor defaultSelectionColor();
    // Cells of this class (and subclasses) alive in the program.
    static int liveCount();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restack();
    void updateSelectedBackground();
    void placeSeparator();

    Style m_style = Style::Default;
    View* m_contentView;
    QPointer<QWidget> m_backgroundView;
    QPointer<QWidget> m_selectedBackgroundView;
    View* m_defaultSelectedBackground;
    View* m_separator;
    double m_separatorInset = 0;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    bool m_selected = false;
    bool m_highlighted = false;
};
