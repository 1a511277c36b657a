/*
 * Declares the personal-centre controller, which is its own delegate and data source for the menu
 * table, the play-record collection, the feedback text view and its alert pop-ups. The header
 * holds only pointers to the view classes, so forward declarations are enough for them. The
 * getters for the invitation-code and share-app panels, the code pop-up and the share flags
 * forward to the SharePanels member rather than to fields of this class. Every list getter returns
 * a copy, so changing the returned list leaves the controller's own state as it was.
 */
#pragma once

#include "SharePanels.h"
#include "TuijianListModel.h"
#include "YRORootVC.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/CollectionViewDelegate.h"
#include "lists/TableViewDataSource.h"
#include "lists/TableViewDelegate.h"
#include "loginIfoDelegate.h"
#include "views/TextViewDelegate.h"
#include "window/AlertView.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

class Button;
class CollectionView;
class ImageView;
class Label;
class ScrollView;
class TableView;
class TextView;
class View;

// The personal centre: the user's header (avatar and name, refreshed from the back end, opening
// the profile editor), a menu of seven rows and the panel of the chosen row: play records,
// invitation code, sharing the application, about, feedback, settings, logout. The invitation-code
// and share-app panels are filled and run by SharePanels.
class YROiPhoneMineVC : public YRORootVC,
                        public TableViewDataSource,
                        public TableViewDelegate,
                        public CollectionViewDataSource,
                        public CollectionViewDelegate,
                        public TextViewDelegate,
                        public AlertViewDelegate,
                        public loginIfoDelegate
{
    Q_OBJECT
public:
    explicit YROiPhoneMineVC(QWidget* parent = nullptr);
    ~YROiPhoneMineVC() override;

    // The loginIfoDelegate callback is overridden with an empty body, so login-info notifications
    // have no effect on this screen.
    void loginIfo() override {}

    // --- views ---
    TableView* leftTableView() const { return m_leftTableView; }
    Button* userHeadBtn() const { return m_userHeadBtn; }
    ImageView* userHeadImg() const { return m_userHeadImg; }
    Label* userNameLb() const { return m_userNameLb; }
    View* playRecordView() const { return m_playRecordView; }
    CollectionView* playRecordCollectionView() const { return m_playRecordCollectionView; }
    ImageView* haveNotplayRecordImg() const { return m_haveNotplayRecordImg; }
    // This getter and the other share getters read from m_sharing each time they are called, so
    // they give whatever SharePanels holds at that moment.
    ScrollView* shareView() const { return m_sharing.shareView(); }
    ScrollView* shareAppView() const { return m_sharing.shareAppView(); }
    ScrollView* aboutYarroView() const { return m_aboutYarroView; }
    ScrollView* userSuggestView() const { return m_userSuggestView; }
    ScrollView* setupView() const { return m_setupView; }
    ScrollView* exitLoginView() const { return m_exitLoginView; }
    // The seven panels in menu order.
    QList<QWidget*> panels() const;
    TextView* userSuggestTV() const { return m_userSuggestTV; }
    Label* userSuggestlb() const { return m_userSuggestlb; }
    Label* inputwordlb() const { return m_inputwordlb; }
    Button* shareCodeButton() const { return m_sharing.shareCodeButton(); }
    Button* userSuggestButton() const { return m_userSuggestButton; }
    // The dimming layer of the invitation-code pop-up while it shows.
    JYMaskView* blackView() const { return m_sharing.blackView(); }

    // --- state ---
    QStringList leftTitleDataArr() const { return m_leftTitleDataArr; }
    QStringList leftIconDataArr() const { return m_leftIconDataArr; }
    // The records are returned by value; the copy is cheap because QList shares its data until one
    // side writes.
    QList<TuijianListModel> playRecordDataArr() const { return m_playRecordDataArr; }
    QString shareCodeText() const { return m_sharing.shareCodeText(); }
    bool shareCode() const { return m_sharing.shareCode(); }
    bool shareSuccessCode() const { return m_sharing.shareSuccessCode(); }
    // The optional tells "never set" apart from an empty text, which a plain QString could not do.
    std::optional<QString> userSuggestText() const { return m_userSuggestText; }

    // --- shell ---
    void gobackAction();
    void editUserIfoAction();
    void getNewUserInfoNetworkRequest();
    void tapView();
    // The header's label width for its text: 110 for the phone number, else the measured width
    // plus 5, at most 80.
    static double userNameWidth(const QString& text, const QString& phone, double measuredWidth);

    // --- play records ---
    void getPlayRecordsNetworkRequest();

    // --- about, feedback, settings, logout ---
    void userAgreementAction();
    void userSuggestAction();
    void userSuggestNetworkRequestWithSuggestContent(const QString& text);
    // The pressed button is passed in so the handler can tell the three setup buttons apart by
    // their tags.
    void setupAction(Button* button);
    void clearCache();
    void quitLoginAction();

    // Both limits are public constants of the class, so other code can read the same values
    // instead of repeating the numbers.
    static constexpr int suggestLimit = 300;
    static constexpr qint64 submitPauseMs = 5000;
    // The three setup tags are consecutive from 1000; the quit alert's tag stands apart from them,
    // so alertViewClickedButtonAtIndex can tell that alert from any other.
    enum { SetupAutoPlayTag = 1000, SetupPushTag = 1001, SetupCleanTag = 1002, QuitAlertTag = 12345 };
    // These alias the SharePanels bases, so the controller and the panels agree on the
    // share-button numbering; changing the bases in SharePanels changes them here too.
    enum { CodeShareTagBase = SharePanels::CodeShareTagBase, AppShareTagBase = SharePanels::AppShareTagBase };

    // --- table, collection, text view and alert delegates ---
    int numberOfSectionsInTableView(TableView* tableView) override;
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path) override;
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;
    bool textViewShouldBeginEditing(TextView* textView) override;
    bool textViewShouldChangeTextInRange(TextView* textView, int location, int length,
                                         const QString& replacementText) override;
    void textViewDidChange(TextView* textView) override;
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    ToastForm toastForm() const override { return ToastForm::D; }

private:
    void initDataSource();
    void initBaseViewUI();
    void initTopViewUI();
    void initLeftViewUI();
    void initPlayRecordUI();
    void initAboutYarroUI();
    void initUserSuggestUI();
    void initSetupUI();
    void initSharePanels();
    void initQuitLoginUI();
    // Takes the user object from the profile reply, the one the header is refreshed from.
    void profileReply(const QJsonObject& userInfo);
    // Builds one scrollable panel from a name and the height of its content.
    ScrollView* makePanel(const QString& name, double contentHeight);
    // Receives the text that was submitted together with the reply, so the outcome can be matched
    // to what was sent.
    void suggestReply(const QJsonValue& reply, const QString& sent);
    void logout();

    // Menu titles, kept next to the icon names of the same rows.
    QStringList m_leftTitleDataArr;
    QStringList m_leftIconDataArr;
    QList<TuijianListModel> m_playRecordDataArr;

    // Every view pointer starts as null and stays null until the screen builds that view.
    TableView* m_leftTableView = nullptr;
    Button* m_userHeadBtn = nullptr;
    ImageView* m_userHeadImg = nullptr;
    Label* m_userNameLb = nullptr;
    View* m_playRecordView = nullptr;
    CollectionView* m_playRecordCollectionView = nullptr;
    ImageView* m_haveNotplayRecordImg = nullptr;
    ScrollView* m_aboutYarroView = nullptr;
    ScrollView* m_userSuggestView = nullptr;
    ScrollView* m_setupView = nullptr;
    ScrollView* m_exitLoginView = nullptr;
    TextView* m_userSuggestTV = nullptr;
    Label* m_userSuggestlb = nullptr;
    Label* m_inputwordlb = nullptr;
    Button* m_userSuggestButton = nullptr;
    // Empty until feedback text has been set; see the getter above.
    std::optional<QString> m_userSuggestText;
    // The invitation-code and share-app panels with the code pop-up and the shares.
    SharePanels m_sharing;
};
