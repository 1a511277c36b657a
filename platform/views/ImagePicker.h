#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Lets the user choose a picture among their files (the desktop's photo library): a file dialog
// showing images only, in Chinese (Qt's own translation of its texts, qtbase_zh_CN, installed for
// the process with the first dialog), drawn inside the window of the view and covering it, as a
// picker covers the phone's screen. It is drawn at the window's scale and lies wherever the window
// lies (a dialog of its own would take the scale of the window's screen, made to fill a maximized
// window, and run off the screen). The choice arrives later, once; cancelling gives nothing. There
// is no camera here. Tests swap the chooser to answer without a dialog.
class ImagePicker
{
public:
    // The chosen file's path, or nothing when the user cancelled.
    using Completion = std::function<void(const std::optional<QString>& path)>;
    using Chooser = std::function<void(QWidget* parent, Completion completion)>;

    // Asks for a picture in the window of parent (a dialog of its own without one); completion
    // runs unless context has been destroyed by then.
    static void pickImage(QWidget* parent, QObject* context, Completion completion);
    // Replaces the chooser; an empty one returns to the file dialog.
    static void setChooser(Chooser chooser);
    // The file patterns the dialog offers: the image formats the program can read.
    static QString nameFilter();
};
