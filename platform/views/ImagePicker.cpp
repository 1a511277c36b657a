#include "views/ImagePicker.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLibraryInfo>
#include <QList>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <utility>

namespace {
ImagePicker::Chooser& chooser()
{
    static ImagePicker::Chooser c;
    return c;
}

// Qt's own texts of its dialogs ("Look in", "Open", "Cancel", the list's headings) in Chinese, as
// the program speaks: Qt's translation, installed once for the process.
void speakChinese()
{
    static bool asked = false;
    if (std::exchange(asked, true))
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        yWarn() << "Qt's Chinese translation (qtbase_zh_CN.qm) is not installed: its dialogs speak English";
        delete translator;
    }
}

void fileDialog(QWidget* parent, ImagePicker::Completion completion)
{
    speakChinese();
    QWidget* host = parent ? parent->window() : nullptr;
    // The pictures folder where there is one (the dialog would put a missing one's name in the
    // file name field), else home.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    auto* dialog = new QFileDialog(host, QStringLiteral("选择图片"), folder, ImagePicker::nameFilter());
    // The desktop's own dialog would be a window of its own.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [completion, answered](const QString& path) {
        *answered = true;
        completion(path);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [completion, answered](int) {
        if (!*answered) {
            *answered = true;
            completion(std::nullopt);
        }
    });
    if (!host || !host->windowHandle()) {
        dialog->open();
        return;
    }
    // A child of the window, above all it shows, taking its size as it changes.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setAutoFillBackground(true);
    dialog->setSizeGripEnabled(false);
    dialog->setGeometry(host->rect());
    const auto follow = [dialog, host] { dialog->setGeometry(host->rect()); };
    QObject::connect(host->windowHandle(), &QWindow::widthChanged, dialog, follow);
    QObject::connect(host->windowHandle(), &QWindow::heightChanged, dialog, follow);
    // Modal, as a dialog of its own is: what lies under it takes no keys (Tab would go on to it)
    // and no clicks until the dialog is gone.
    QList<QPointer<QWidget>> under;
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != dialog && child->isEnabled()) {
            child->setEnabled(false);
            under << child;
        }
    QObject::connect(dialog, &QObject::destroyed, host, [under] {
        for (const QPointer<QWidget>& child : under)
            if (child)
                child->setEnabled(true);
    });
    dialog->show();
    dialog->raise();
    dialog->setFocus();
}
}

void ImagePicker::pickImage(QWidget* parent, QObject* context, Completion completion)
{
    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    Completion guarded = [guard, hasContext, completion = std::move(completion)](const std::optional<QString>& path) {
        if (hasContext && !guard)
            return;
        if (completion)
            completion(path);
    };
    if (chooser())
        chooser()(parent, std::move(guarded));
    else
        fileDialog(parent, std::move(guarded));
}

void ImagePicker::setChooser(Chooser c)
{
    chooser() = std::move(c);
}

QString ImagePicker::nameFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QStringLiteral("图片 (%1)").arg(patterns.join(u' '));
}
