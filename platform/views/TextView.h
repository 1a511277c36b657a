#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QTextEdit>

class TextViewDelegate;

// A scrolling plain-text editor over QTextEdit (input methods, selection and the clipboard are
// the toolkit's own), with a background colour, a border, rounded corners, and a delegate that may
// refuse each change the user makes: typing, an input method's commit, paste, drop, cut and
// deletion alike. Changes made by code (setText) are not asked about. Views added with
// addContentSubview lie in the scrolling content and move with the text.
class TextView : public QTextEdit
{
    Q_OBJECT
public:
    enum class ReturnKeyType { Default, Done };

    explicit TextView(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~TextView() override;

    TextViewDelegate* delegate() const { return m_delegate; }
    // Not owned; it must outlive the view or be cleared.
    void setDelegate(TextViewDelegate* delegate);

    QString text() const;
    void setText(const QString& text);

    void setTextColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setBorder(double width, const QColor& color);
    void setCornerRadius(double radius);
    void setReturnKeyType(ReturnKeyType type);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }

    // Takes the keyboard (the delegate may refuse); true when the view is editing after.
    bool becomeFirstResponder();
    // Gives the keyboard up; always agrees.
    bool resignFirstResponder();
    bool isFirstResponder() const { return m_editing; }

    // Puts view (taking it) at frame in content points: it scrolls with the text.
    void addContentSubview(QWidget* view, const QRectF& frame);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void textEdited();
    void beginEditing();
    void updateStyle();
    void placeContentSubviews();

    struct ContentSubview
    {
        QPointer<QWidget> view;
        QRectF frame;
    };

    TextViewDelegate* m_delegate = nullptr;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    QString m_lastText;
    bool m_settingText = false;
    bool m_asking = false;
    bool m_editing = false;
    QColor m_textColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    double m_cornerRadius = 0;
    QList<ContentSubview> m_contentSubviews;
};
