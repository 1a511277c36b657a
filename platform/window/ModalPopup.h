#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class Animation;
class Button;

// The shared modal pop-up presenter: one content view at a time, centred over the window above a
// dimmed backdrop that takes every touch. A close button at the content's top right corner and
// dismissal by a tap on the backdrop are both on when content is presented, and each can be
// switched off for that showing. Showing and hiding fade.
class ModalPopup : public QWidget
{
    Q_OBJECT
public:
    // The presenter over the key window, made when first needed (a window of its own when there
    // is no key window).
    static ModalPopup* shared();

    // Shows content (taking it) centred at its own size. Content already shown is replaced and
    // deleted; the switches return to on.
    void present(QWidget* content, bool animated = true);
    // Hides the pop-up and deletes its content; completion runs once it is gone. Nothing happens
    // (and completion runs at once) when nothing is shown.
    void dismiss(bool animated = true, std::function<void()> completion = {});

    bool isPresenting() const { return m_content && !m_dismissing; }
    QWidget* contentView() const { return m_content; }

    void setShowsCloseButton(bool shows);
    bool showsCloseButton() const { return m_showsCloseButton; }
    void setDismissesOnTapOutside(bool dismisses);
    bool dismissesOnTapOutside() const { return m_dismissOnTapOutside; }
    Button* closeButton() const { return m_closeButton; }

    static constexpr qint64 fadeMs = 200;
    static constexpr int backdropAlpha = 128;

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModalPopup(QWidget* parent);
    void layoutContent();
    void setFade(double fade);
    void finishDismiss();

    QPointer<QWidget> m_content;
    Button* m_closeButton;
    bool m_showsCloseButton = true;
    bool m_dismissOnTapOutside = true;
    bool m_dismissing = false;
    bool m_pressOutside = false;
    QPointer<Animation> m_fade;
    std::function<void()> m_dismissCompletion;
};
