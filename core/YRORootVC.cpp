/*
 * Provides the shared screen base. The constructor records the landscape screen size once.
 * viewDidLoad paints the dark base colour. Orientation support is fixed to landscape with rotation
 * allowed. Every message goes through the static displayMessageWithText. It builds a ToastStyle
 * from the form and a screen size, then hands it to Toast::show. The instance overload supplies
 * the screen's own toast form and its stored size.
 */
#include "YRORootVC.h"

#include "window/Toast.h"

#include <QPalette>

YRORootVC::YRORootVC(QWidget* parent)
    : ViewController(parent)
{
    // The size is read once here; later screen changes are not seen through newSCREENW and
    // newSCREENH.
    const ScreenMetrics metrics = ScreenMetrics::current();
    newSCREENW = metrics.newSCREENW;
    newSCREENH = metrics.newSCREENH;
}

YRORootVC::~YRORootVC() = default;

void YRORootVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    setViewBackgroundColor(baseBackgroundColor());
}

void YRORootVC::setViewBackgroundColor(const QColor& color)
{
    // The colour goes into the palette's Window role; autoFillBackground is needed for Qt to paint
    // that role behind the view.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
    setAutoFillBackground(true);
}

unsigned YRORootVC::supportedInterfaceOrientations() const
{
    return Orientation::Landscape;
}

bool YRORootVC::shouldAutorotate() const
{
    return true;
}

Toast* YRORootVC::displayMessageWithText(const QString& text)
{
    // toastForm is virtual, so each screen picks its form while sharing the stored size.
    return displayMessageWithText(this, text, toastForm(), screenMetrics());
}

Toast* YRORootVC::displayMessageWithText(QWidget* view, const QString& text, ToastForm form,
                                         const ScreenMetrics& metrics)
{
    return Toast::show(view, text, toastStyle(form, metrics));
}

ToastStyle YRORootVC::toastStyle(ToastForm form, const ScreenMetrics& metrics)
{
    // Offsets are kept in single precision, as the overlay holds them.
    const auto offset = [](double value) { return double(float(value)); };
    ToastStyle style;
    // Every form hides after 2 seconds except Web, which sets 2.5.
    style.hideAfterMs = 2000;
    switch (form) {
    case ToastForm::A:
        // Form A on a 667 by 375 screen gives a minimum size of 333.5 by 58 and a y offset of
        // 131.25.
        style.minimumSize = QSizeF(metrics.newSCREENW * 0.5, 58);
        style.yOffset = offset(metrics.newSCREENH * 0.35);
        style.opacity = 0.8;
        break;
    case ToastForm::B:
        // Form B keeps A's offset and opacity but has no minimum size.
        style.yOffset = offset(metrics.newSCREENH * 0.35);
        style.opacity = 0.8;
        break;
    case ToastForm::C:
        // The screen's landscape height as it is at the call. (Systems before 8 report their
        // bounds in portrait, whose height would put the message below the screen.)
        style.yOffset = offset(ScreenMetrics::current().newSCREENH * 0.35);
        style.opacity = 0.8;
        break;
    case ToastForm::D:
        // Form D sits at offset 0 and is fully opaque.
        style.yOffset = 0;
        style.opacity = 1.0;
        break;
    case ToastForm::Web:
        style.minimumSize = QSizeF(metrics.newSCREENW * 0.5, 58);
        // The Web form sits higher, at a tenth of the height: 37.5 on a 375-high screen.
        style.yOffset = offset(metrics.newSCREENH * 0.1);
        style.opacity = 1.0;
        style.hideAfterMs = 2500;
        break;
    }
    return style;
}
