#pragma once

#include "YRORootVC.h"
#include "window/AlertView.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Button;
class FormKeyboard;
class ImageView;
class Label;
class ScrollView;
class TextField;

// The profile editor: nickname and sex, switched between an edit mode (fields) and a view mode
// (labels) by the button at the right of the bar, sent to the back end on entering view mode; and
// the avatar, chosen among the user's pictures, kept as an 80 x 80 JPEG in Documents and uploaded
// at once. Leaving tells the opener, which refreshes its header.
class YROiPhoneEditUserIfoVC : public YRORootVC, public AlertViewDelegate
{
    Q_OBJECT
public:
    // Told on leaving: the nickname field's text and the avatar address of the last successful
    // upload (none without one).
    using ReloadHeadImgBlock = std::function<void(const QString& nickName, const std::optional<QString>& imgUrl)>;

    explicit YROiPhoneEditUserIfoVC(QWidget* parent = nullptr);
    ~YROiPhoneEditUserIfoVC() override;

    void setReloadHeadImgBlock(ReloadHeadImgBlock block) { m_reloadHeadImgBlock = std::move(block); }

    ScrollView* bottomScrollView() const { return m_bottomScrollView; }
    ImageView* headImgView() const { return m_headImgView; }
    Button* headImgButton() const { return m_headImgButton; }
    Button* saveButton() const { return m_saveButton; }
    TextField* nickNameTF() const { return m_nickNameTF; }
    TextField* sexTF() const { return m_sexTF; }
    TextField* phoneNoTF() const { return m_phoneNoTF; }
    // The value labels of view mode: nickname, sex, phone.
    QList<Label*> lbKeepArr() const { return m_lbKeepArr; }
    QStringList pickDataSoure() const { return m_pickDataSoure; }
    std::optional<QString> nickNameText() const { return m_nickNameText; }
    std::optional<QString> sexText() const { return m_sexText; }
    std::optional<QString> phoneNoText() const { return m_phoneNoText; }
    std::optional<QString> imgUrlStr() const { return m_imgUrlStr; }
    bool isUploading() const { return m_uploading; }

    void gobackAction();
    void saveAction();
    void updateUserInfoNetworkRequestWithMobile(const QString& mobile, const QString& nickName, int sex);
    // Offers the choice of a picture (there is no camera to offer).
    void addHeadImgAction();
    void pickImage();
    // Keeps image as the avatar (file, user defaults, screen) and uploads it.
    void saveImage(const QImage& image);
    void imageUpload(const QImage& image);
    void tapView();
    void textFieldEditChanged(TextField* sender);

    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

    // image fitted whole and centred on a clear canvas of size (no image: none).
    static QImage thumbnailWithImageWithoutScale(const QImage& image, const QSize& size);
    // The avatar file in Documents.
    static QString avatarPath();
    // The uploaded file's name: the user id's digits, "_", and the local time as MMddHHmmss.
    static QString uploadFileName(const QString& userId, const QDateTime& time);
    // The multipart body of an upload of jpeg under fileName.
    static QByteArray uploadBody(const QString& fileName, const QByteArray& jpeg);
    static QByteArray boundary() { return QByteArrayLiteral("---14737809831466499882746641449"); }

    static constexpr int imageSheetTag = 1;
    static constexpr qint64 pickDelayMs = 500;

protected:
    void viewDidLoad() override;
    ToastForm toastForm() const override { return ToastForm::D; }

private:
    void initBaseViewUI();
    void initTopViewUI();
    void initBottomViewUI();
    void fillFromUserInfo();
    void uploadReply(const QJsonValue& reply);
    void restoreAvatar();

    struct Avatar
    {
        QPixmap shown;
        std::optional<QByteArray> file;
        std::optional<QString> headImg;
    };

    ReloadHeadImgBlock m_reloadHeadImgBlock;
    ScrollView* m_bottomScrollView = nullptr;
    ImageView* m_headImgView = nullptr;
    Button* m_headImgButton = nullptr;
    Button* m_saveButton = nullptr;
    TextField* m_nickNameTF = nullptr;
    TextField* m_sexTF = nullptr;
    TextField* m_phoneNoTF = nullptr;
    QList<Label*> m_lbKeepArr;
    QStringList m_pickDataSoure;
    std::unique_ptr<FormKeyboard> m_keyboard;
    std::optional<QString> m_nickNameText;
    std::optional<QString> m_sexText;
    std::optional<QString> m_phoneNoText;
    std::optional<QString> m_imgUrlStr;
    // The avatar before the upload in flight, put back when it fails.
    std::optional<Avatar> m_previousAvatar;
    bool m_uploading = false;
};
