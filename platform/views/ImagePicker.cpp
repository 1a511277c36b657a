#include "views/ImagePicker.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

namespace {
ImagePicker::Chooser& chooser()
{
    static ImagePicker::Chooser c;
    return c;
}

void fileDialog(QWidget* parent, ImagePicker::Completion completion)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("选择图片"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   ImagePicker::nameFilter());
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
    dialog->open();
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
