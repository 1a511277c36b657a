#pragma once

#include "TuijianListModel.h"
#include "YRORootVC.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/CollectionViewDelegate.h"
#include "views/TextFieldDelegate.h"

#include <QList>
#include <QStringList>

class Button;
class CollectionView;
class ImageView;
class TextField;
class View;

// The search screen: a keyword field and five popular keywords; a keyword or the typed text is
// searched on the video back end ("/searchVideo") and the results fill a four-column poster grid,
// whose posters open their detail pages. The screen shows one of three things: the popular
// keywords (at start), the results, or the no-results picture. Only the reply of the newest
// search is shown; an older one arriving later is dropped. A search that failed (no reply, or no
// JSON) shows the last results, or the keywords, and the network message.
class YROiPhoneSearchVC : public YRORootVC,
                          public TextFieldDelegate,
                          public CollectionViewDataSource,
                          public CollectionViewDelegate
{
    Q_OBJECT
public:
    explicit YROiPhoneSearchVC(QWidget* parent = nullptr);
    ~YROiPhoneSearchVC() override;

    TextField* searchTF() const { return m_searchTF; }
    // The keyword last recorded: the field's text after each of the user's edits, or the popular
    // keyword last tapped.
    QString searchText() const { return m_searchText; }
    QList<TuijianListModel> searchResultArr() const { return m_searchResultArr; }
    View* searchView() const { return m_searchView; }
    ImageView* searchRecordImg() const { return m_searchRecordImg; }
    CollectionView* searchRecordCollectionView() const { return m_searchRecordCollectionView; }
    QStringList peopleSearchArr() const { return m_peopleSearchArr; }

    // Back button.
    void gobackAction();
    // Cancel button: empties the field and shows the last results, or the keywords.
    void cancelAction();
    // A popular keyword's button (tags 1000 to 1004).
    void foundAction(Button* button);
    void textFieldEditChanged();
    // Sends a search; its reply sets what the screen shows.
    void searchVideoNetworkRequestWithKeywords(const QString& keywords);

    bool textFieldShouldReturn(TextField* textField) override;
    bool textFieldShouldClear(TextField* textField) override;

    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;

    static constexpr int keywordTagBase = 1000;
    static constexpr const char* noNetworkText = "请检查网络情况";
    static constexpr const char* emptyInputText = "输入不能为空...";

protected:
    void viewDidLoad() override;
    // The first time the screen appears (as it starts sliding in), the field takes the keyboard.
    void viewWillAppear(bool animated) override;
    ToastForm toastForm() const override { return ToastForm::B; }
    // Touches that end on the screen itself (not on a control or the grid) end the editing.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void initUpUI();
    void initSearchUI();
    void initSearchRecordUI();
    void applySearchReply(const QJsonValue& reply);
    void searchFailed();
    // The last results when there are any, else the popular keywords.
    void showResultsOrKeywords();
    static bool hasNoNetwork();

    TextField* m_searchTF = nullptr;
    QString m_searchText;
    QList<TuijianListModel> m_searchResultArr;
    View* m_searchView = nullptr;
    ImageView* m_searchRecordImg = nullptr;
    CollectionView* m_searchRecordCollectionView = nullptr;
    QStringList m_peopleSearchArr;
    // Numbers the searches; only the newest one's reply is applied.
    quint64 m_searchGeneration = 0;
    bool m_appeared = false;
};
