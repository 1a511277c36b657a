/*
 * Runs the profile editor. It builds a bar with a save button and a form with an avatar button and
 * three rows (nickname, sex and a read-only number), then fills them from the stored "userInfo"
 * record. Save switches between editing and a display of plain labels, and entering the display
 * sends the number, sex code and nickname. An avatar goes through pick, bounded read, delayed
 * save, a thumbnail written to documents with the headImg default pointed at it, and a multipart
 * upload behind the busy pop-up. Success keeps the new avatar; failure restores the previous file,
 * default and shown image.
 */
#include "YROiPhoneEditUserIfoVC.h"

#include "AccountKeys.h"
#include "AccountRequest.h"
#include "AppConfig.h"
#include "FormKeyboard.h"
#include "FormScreenParts.h"
#include "Json.h"
#include "LoadingAnimation.h"
#include "NetWorkRequest.h"
#include "UserInfoRecord.h"
#include "base/Resources.h"
#include "lists/ScrollView.h"
#include "network/BoundedImageReader.h"
#include "network/RemoteImageLoader.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "time/Timer.h"
#include "views/Button.h"
#include "views/ImagePicker.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/TapGestureRecognizer.h"
#include "views/TextField.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QUrl>

namespace {
// Used for the save button's title in its selected (display) state and for the display-mode value
// labels.
const QColor editorGrey(140, 137, 159);
// The name of the thumbnail file in the documents folder; avatarPath joins the two.
const QString avatarFileName = QStringLiteral("104729385610");
// The pixels of the picture kept and uploaded.
const QSize avatarPixels(80, 80);

// Encodes at quality 100 into an in-memory byte array; the buffer must be open for writing before
// save.
QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}

// None when the file cannot be opened, for example before any avatar was saved; restoreAvatar
// reads that as "remove the file".
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
}

// The third choice is neither of the two texts sexCode knows, so it maps to code 2.
YROiPhoneEditUserIfoVC::YROiPhoneEditUserIfoVC(QWidget* parent)
    : YRORootVC(parent)
    , m_pickDataSoure{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("不知")}
{
    setObjectName("YROiPhoneEditUserIfoVC");
}

YROiPhoneEditUserIfoVC::~YROiPhoneEditUserIfoVC()
{
    // The busy pop-up lies over the window; it must not outlive the upload it stands for.
    if (m_uploading)
        LoadingAnimation::endLoading();
}

void YROiPhoneEditUserIfoVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    // Runs after the base class has set up the screen.
    initBaseViewUI();
}

void YROiPhoneEditUserIfoVC::initBaseViewUI()
{
    initTopViewUI();
    initBottomViewUI();
    // Connected only after initBottomViewUI has created the fields; before that these pointers are
    // still null.
    for (TextField* field : {m_nickNameTF, m_sexTF, m_phoneNoTF})
        connect(field, &TextField::editingChanged, this, [this, field] { textFieldEditChanged(field); });
    new TapGestureRecognizer(this, [this] { tapView(); });
}

void YROiPhoneEditUserIfoVC::initTopViewUI()
{
    const double W = newSCREENW;
    FormScreenParts::backButton(this, [this] { gobackAction(); });
    m_saveButton = new Button(this);
    m_saveButton->setObjectName("saveButton");
    // An 80-wide button flush with the right edge of the 44-high bar.
    m_saveButton->setGeometry(QRectF(W - 80, 0, 80, 44).toRect());
    m_saveButton->setTitle(QStringLiteral("保存"));
    m_saveButton->setTitleFont(Label::systemFont(15));
    m_saveButton->setTitleColor(Qt::white);
    // The grey selected title marks display mode, which saveAction enters by toggling selection.
    m_saveButton->setTitleColor(editorGrey, Button::Selected);
    m_saveButton->setTapAction([this] { saveAction(); });
    FormScreenParts::title(this, QRectF(W / 2 - 35, 12, 70, 20), QStringLiteral("资料编辑"));
    FormScreenParts::barLine(this, W);
}

void YROiPhoneEditUserIfoVC::initBottomViewUI()
{
    const double W = newSCREENW;
    const double H = newSCREENH;
    m_bottomScrollView = FormScreenParts::form(this, W, H);
    m_bottomScrollView->setContentSize(QSizeF(0, H));
    QWidget* form = m_bottomScrollView->contentView();

    m_headImgButton = new Button(form);
    m_headImgButton->setObjectName("headImgButton");
    m_headImgButton->setGeometry(QRectF(W / 2 - 40, 15, 80, 80).toRect());
    m_headImgButton->setTapAction([this] { addHeadImgAction(); });
    m_headImgView = new ImageView(QRectF(0, 0, 80, 80), m_headImgButton);
    m_headImgView->setObjectName("headImgView");
    m_headImgView->setCornerRadius(40);
    m_headImgView->setClipsToBounds(true);
    m_headImgView->setImage(Resources::image("userIfo_touxiang"));

    const QString captions[] = {QStringLiteral("昵称:"), QStringLiteral("性别:"), QStringLiteral("手机号码:")};
    const QString placeholders[] = {QStringLiteral("请输入昵称"), QStringLiteral("请输入性别"),
                                    QStringLiteral("请输入手机号")};
    TextField* fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Rows sit at y 120, 170 and 220, each 40 high and inset 100 on both sides.
        QWidget* row = FormScreenParts::row(form, QRectF(100, 120 + 50 * i, W - 200, 40));
        auto* caption = new Label(QRectF(10, 10, W - 320, 20), row);
        caption->setText(captions[i]);
        caption->setFont(Label::systemFont(15));
        caption->setTextColor(Qt::white);
        // The number row's field starts at 85 instead of 60, leaving room for its longer caption.
        TextField* field = FormScreenParts::field(row, QRectF(i == 2 ? 85 : 60, 5, W - 270, 30), placeholders[i]);
        fields[i] = field;
        // A hidden label in the field's place, shown in display mode; m_lbKeepArr keeps the same
        // order as the fields.
        auto* value = new Label(QRectF(W - 435, 10, 220, 20), row);
        value->setFont(Label::systemFont(16));
        value->setTextColor(editorGrey);
        value->setTextAlignment(Qt::AlignRight);
        value->hide();
        m_lbKeepArr.append(value);
    }
    m_nickNameTF = fields[0];
    m_nickNameTF->setObjectName("nickNameTF");
    m_nickNameTF->setReturnKeyType(TextField::ReturnKeyType::Next);
    m_sexTF = fields[1];
    m_sexTF->setObjectName("sexTF");
    m_sexTF->setReturnKeyType(TextField::ReturnKeyType::Done);
    m_phoneNoTF = fields[2];
    m_phoneNoTF->setObjectName("phoneNoTF");
    // The number can only be shown, not focused or typed into; mouse events pass through the
    // field.
    m_phoneNoTF->setReadOnly(true);
    m_phoneNoTF->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_keyboard = std::make_unique<FormKeyboard>(m_bottomScrollView);
    m_keyboard->add(m_nickNameTF, QPointF(0, 80));
    m_keyboard->add(m_sexTF, QPointF(0, 135));
    m_keyboard->add(m_phoneNoTF, QPointF(0, 200));
    m_keyboard->setSubmitButton(m_saveButton);

    // Called last because it writes into the fields created above.
    fillFromUserInfo();
}

void YROiPhoneEditUserIfoVC::fillFromUserInfo()
{
    const QVariantMap record = UserDefaults::standard().dictionary(AccountKeys::userInfo);
    // With nothing stored, the fields keep their placeholders.
    if (record.isEmpty())
        return;
    const QVariant avatar = record.value(QStringLiteral("userHeadPhoto"));
    if (avatar.isValid())
        RemoteImageLoader::setImageWithUrl(m_headImgView, QUrl(avatar.toString()), Resources::image("icon_touxiang"));
    // A nickname that fails to decode, or decodes to empty text, leaves the field empty.
    if (const auto nickName = UserInfoRecord::decodedNickName(record.value(QStringLiteral("nickName")).toString());
        nickName && !nickName->isEmpty())
        m_nickNameTF->setText(*nickName);
    const QVariant sex = record.value(QStringLiteral("sex"));
    // Example: a stored 1 shows "女"; a stored 2 gives sexText's empty text, so the field stays
    // empty.
    if (!sex.toString().isEmpty())
        m_sexTF->setText(UserInfoRecord::sexText(sex));
    if (record.contains(QStringLiteral("phone")))
        m_phoneNoTF->setText(record.value(QStringLiteral("phone")).toString());
}

void YROiPhoneEditUserIfoVC::textFieldEditChanged(TextField* sender)
{
    // Any sender other than the nickname and sex fields is taken as the number field.
    if (sender == m_nickNameTF)
        m_nickNameText = sender->text();
    else if (sender == m_sexTF)
        m_sexText = sender->text();
    else
        m_phoneNoText = sender->text();
}

void YROiPhoneEditUserIfoVC::tapView()
{
    if (m_keyboard)
        m_keyboard->endEditing(true);
}

void YROiPhoneEditUserIfoVC::saveAction()
{
    // A field never edited, or edited down to empty, takes its current text, so values filled from
    // the record are saved too. After these three calls every optional holds a value, which makes
    // the dereferences below valid.
    const auto fillIn = [](std::optional<QString>& stored, TextField* field) {
        if (!stored || stored->isEmpty())
            stored = field->text();
    };
    fillIn(m_phoneNoText, m_phoneNoTF);
    fillIn(m_sexText, m_sexTF);
    fillIn(m_nickNameText, m_nickNameTF);
    const int sex = UserInfoRecord::sexCode(*m_sexText);
    // Selected means display mode. The toggle happens before validation, so the labels show even
    // when a message stops the request.
    m_saveButton->setSelected(!m_saveButton->isSelected());
    const QList<TextField*> fields = {m_nickNameTF, m_sexTF, m_phoneNoTF};
    const QStringList texts = {*m_nickNameText, *m_sexText, *m_phoneNoText};

    if (m_saveButton->isSelected()) {
        m_saveButton->setTitle(QStringLiteral("编辑"));
        for (int i = 0; i < 3; ++i) {
            fields[i]->hide();
            fields[i]->setEnabled(false);
            m_lbKeepArr[i]->setText(texts[i]);
            m_lbKeepArr[i]->show();
        }
        // Example: sex typed as "不知" gives code 2 and the message; an empty sex with a nickname
        // sends code 2.
        if (m_sexText->isEmpty() && m_nickNameText->isEmpty())
            displayMessageWithText(QStringLiteral("请输入资料信息"));
        else if (!m_sexText->isEmpty() && sex == 2)
            displayMessageWithText(QStringLiteral("性别请输入男或女!"));
        else
            updateUserInfoNetworkRequestWithMobile(*m_phoneNoText, *m_nickNameText, sex);
        return;
    }
    // Leaving display mode gives the fields back the texts they held when it was entered.
    m_saveButton->setTitle(QStringLiteral("保存"));
    for (int i = 0; i < 3; ++i) {
        fields[i]->setText(texts[i]);
        fields[i]->setEnabled(true);
        fields[i]->show();
        m_lbKeepArr[i]->hide();
    }
}

void YROiPhoneEditUserIfoVC::updateUserInfoNetworkRequestWithMobile(const QString& mobile, const QString& nickName,
                                                                   int sex)
{
    // The nickname goes in the separate last map and not with the other parameters. A successful
    // reply shows nothing; a failed one shows its own message or the fallback.
    const bool sent = AccountRequest::post(
        QStringLiteral("/updateUserInfo"),
        {{"mobile", mobile}, {"sex", QString::number(sex)}, {"userId", AccountRequest::storedText(AccountKeys::userId)}},
        this,
        [this](const QJsonValue& reply, const auto&) {
            if (!AccountRequest::succeeded(reply))
                displayMessageWithText(AccountRequest::message(reply).value_or(QStringLiteral("资料保存失败")));
        },
        {{"nickName", nickName}});
    // A false return means no request was sent, which is told with the too-long message.
    if (!sent)
        displayMessageWithText(AccountRequest::tooLongMessage());
}

void YROiPhoneEditUserIfoVC::addHeadImgAction()
{
    auto* sheet = new AlertView(QStringLiteral("上传图片"), QString(), this, QStringLiteral("取消"),
                                {QStringLiteral("本地相簿")});
    sheet->setTag(imageSheetTag);
    sheet->show();
}

void YROiPhoneEditUserIfoVC::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Index 1 is the album button; cancel does nothing.
    if (alertView->tag() == imageSheetTag && buttonIndex == 1)
        pickImage();
}

void YROiPhoneEditUserIfoVC::pickImage()
{
    ImagePicker::pickImage(this, this, [this](const std::optional<QString>& path) {
        // No path (nothing picked) ends here silently.
        if (!path)
            return;
        const QImage image = BoundedImageReader::read(*path, avatarPixels);
        if (image.isNull()) {
            displayMessageWithText(QStringLiteral("无法读取该图片"));
            return;
        }
        // The image is captured by value, so the delayed save does not depend on the picker's
        // lifetime.
        after(pickDelayMs, this, [this, image] { saveImage(image); });
    });
}

QString YROiPhoneEditUserIfoVC::avatarPath()
{
    return Storage::documentsPath() + u'/' + avatarFileName;
}

void YROiPhoneEditUserIfoVC::saveImage(const QImage& image)
{
    // Ignored while an upload is running, so the saved snapshot of the previous avatar is not
    // overwritten by an intermediate one.
    if (image.isNull() || m_uploading)
        return;
    const QString path = avatarPath();
    UserDefaults& defaults = UserDefaults::standard();
    // The shown image, the old file's bytes and the headImg default are captured before any of
    // them changes, so restoreAvatar can put all three back.
    m_previousAvatar = Avatar{m_headImgView->image(), readFile(path), defaults.string(AccountKeys::headImg)};

    defaults.setString(AccountKeys::headImg, path);
    const QImage thumbnail = thumbnailWithImageWithoutScale(image, avatarPixels);
    Storage::ensureFolder(Storage::documentsPath());
    Storage::writeFileAtomically(path, jpegOf(thumbnail));
    const QPixmap stored(path);
    // Shown through the loader, so that a profile picture still on its way cannot replace it.
    RemoteImageLoader::setImageWithUrl(m_headImgView, QUrl(), stored.isNull() ? QPixmap::fromImage(thumbnail) : stored);
    imageUpload(thumbnail);
}

// Fits the whole image inside size and keeps its aspect ratio, centring it on a transparent
// canvas. For 80×80: a 160×80 image is drawn at (0, 20, 80, 40), and an 80×160 image at (20, 0,
// 40, 80).
QImage YROiPhoneEditUserIfoVC::thumbnailWithImageWithoutScale(const QImage& image, const QSize& size)
{
    if (image.isNull())
        return QImage();
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const double width = size.width();
    const double height = size.height();
    QRectF target;
    if (width / height <= double(image.width()) / image.height()) {
        const double h = image.height() * width / image.width();
        target = QRectF(0, (height - h) / 2, width, h);
    } else {
        const double w = image.width() * height / image.height();
        target = QRectF((width - w) / 2, 0, w, height);
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return canvas;
}

// Keeps only the digits of userId, then adds an underscore and the ten-digit
// month-day-hour-minute-second stamp; "ab12c3" gives "123_" followed by the stamp.
QString YROiPhoneEditUserIfoVC::uploadFileName(const QString& userId, const QDateTime& time)
{
    QString digits;
    for (QChar c : userId)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits + u'_' + time.toString(QStringLiteral("MMddHHmmss"));
}

// One form part named userfile, preceded by a line break and closed with the terminating boundary.
// boundary() must match the one imageUpload puts in the content type.
QByteArray YROiPhoneEditUserIfoVC::uploadBody(const QString& fileName, const QByteArray& jpeg)
{
    QByteArray body;
    body += "\r\n--" + boundary() + "\r\n";
    body += "Content-Disposition: form-data; name=\"userfile\"; filename=\"" + fileName.toUtf8() + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += jpeg;
    body += "\r\n--" + boundary() + "--\r\n";
    return body;
}

void YROiPhoneEditUserIfoVC::imageUpload(const QImage& image)
{
    const QString fileName = uploadFileName(AccountRequest::storedText(AccountKeys::userId),
                                            QDateTime::currentDateTime());
    // Set before the request so saveImage rejects another pick until uploadReply clears it.
    m_uploading = true;
    // The screen waits for the answer (or the request's timeout) behind the busy pop-up.
    LoadingAnimation::beginLoading();
    NetWorkRequest::shareNetWorkRequest()->postDataByApiUrl(
        AppConfig::apiRootUrl() + QStringLiteral("/backstage/uploadUserLogo"), uploadBody(fileName, jpegOf(image)),
        "multipart/form-data; boundary=" + boundary(), this,
        [this](const QJsonValue& reply, const auto&) { uploadReply(reply); });
}

void YROiPhoneEditUserIfoVC::uploadReply(const QJsonValue& reply)
{
    // Cleared first, whatever the outcome, pairing this endLoading with the beginLoading in
    // imageUpload.
    m_uploading = false;
    LoadingAnimation::endLoading();
    if (AccountRequest::succeeded(reply)) {
        // Kept for gobackAction; dropping the snapshot makes the new avatar final.
        m_imgUrlStr = Json::string(reply, QStringLiteral("userHeadLogo"));
        m_previousAvatar.reset();
        if (const auto message = AccountRequest::message(reply))
            displayMessageWithText(*message);
        return;
    }
    restoreAvatar();
    displayMessageWithText(QStringLiteral("头像上传失败，请稍后重试"));
}

void YROiPhoneEditUserIfoVC::restoreAvatar()
{
    if (!m_previousAvatar)
        return;
    const Avatar previous = *m_previousAvatar;
    // Reset before the work, so a second call does nothing.
    m_previousAvatar.reset();
    const QString path = avatarPath();
    if (previous.file)
        Storage::writeFileAtomically(path, *previous.file);
    else
        QFile::remove(path);
    UserDefaults& defaults = UserDefaults::standard();
    if (previous.headImg)
        defaults.setString(AccountKeys::headImg, *previous.headImg);
    else
        defaults.remove(AccountKeys::headImg);
    RemoteImageLoader::setImageWithUrl(m_headImgView, QUrl(), previous.shown);
}

void YROiPhoneEditUserIfoVC::gobackAction()
{
    if (m_reloadHeadImgBlock)
        m_reloadHeadImgBlock(m_nickNameTF->text(), m_imgUrlStr);
    dismissViewController(true);
}
