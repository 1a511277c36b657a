#pragma once

#include "ScreenMetrics.h"
#include "ToastForm.h"
#include "window/ViewController.h"

#include <QColor>

class Toast;
struct ToastStyle;

// The base of the program's screens: the dark background (RGB 39, 37, 54), landscape only,
// rotation allowed. A screen takes the landscape screen size once, when it is made
// (newSCREENW, newSCREENH), and shows short messages in its own toast form.
class YRORootVC : public ViewController
{
    Q_OBJECT
public:
    explicit YRORootVC(QWidget* parent = nullptr);
    ~YRORootVC() override;

    static QColor baseBackgroundColor() { return QColor(39, 37, 54); }

    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    // Only the platform's own handling: nothing is released.
    virtual void didReceiveMemoryWarning() {}

    ScreenMetrics screenMetrics() const { return ScreenMetrics{newSCREENW, newSCREENH}; }

    // Shows text over the screen's view in the screen's form, hidden 2 seconds later.
    Toast* displayMessageWithText(const QString& text);
    // The one toast operation behind every form: text over view, sized and placed for the form
    // on a screen of the given size.
    static Toast* displayMessageWithText(QWidget* view, const QString& text, ToastForm form,
                                         const ScreenMetrics& metrics);
    static ToastStyle toastStyle(ToastForm form, const ScreenMetrics& metrics);

protected:
    void viewDidLoad() override;
    // The screen's toast form; A unless the screen says otherwise.
    virtual ToastForm toastForm() const { return ToastForm::A; }
    // Replaces the view's background colour.
    void setViewBackgroundColor(const QColor& color);

    double newSCREENW = 0;
    double newSCREENH = 0;
};
