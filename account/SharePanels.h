#pragma once

#include "JYMaskView.h"
#include "ScreenMetrics.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Button;
class QColor;
class QPointF;
class QWidget;
class ScrollView;

// The personal centre's invitation code and sharing: the invitation-code panel (asks the back end
// for a code and shows it in a pop-up over the window, with five share buttons), the share-app
// panel (shares the application to the same five places), the results of those shares, and the
// taking back of a code that was not passed on. The personal centre makes the two panels and
// shows them; messages for the user go out as message().
class SharePanels : public QObject
{
    Q_OBJECT
public:
    explicit SharePanels(QObject* parent = nullptr);
    ~SharePanels() override;

    enum { CodeShareTagBase = 2000, AppShareTagBase = 3000 };

    // Fills the invitation-code panel and the share-app panel of a screen of the metrics' size.
    void build(ScrollView* codePanel, ScrollView* appPanel, const ScreenMetrics& metrics);

    // --- views ---
    ScrollView* shareView() const { return m_shareView; }
    ScrollView* shareAppView() const { return m_shareAppView; }
    Button* shareCodeButton() const { return m_shareCodeButton; }
    // The dimming layer of the invitation-code pop-up while it shows.
    JYMaskView* blackView() const { return m_blackView; }

    // --- state ---
    QString shareCodeText() const { return m_shareCodeText; }
    bool shareCode() const { return m_shareCode; }
    bool shareSuccessCode() const { return m_shareSuccessCode; }

    // --- operations ---
    void shareBtnAction();
    void getInvitationCodeNetworkRequest();
    void initCodeShareUI();
    void delAction();
    void delInvitationCodeNetworkRequest();
    void shareInvitationCodeAction(int tag);
    void shareAppAction(int tag);
    // The outcome of a share to platform, told in a message; carriedCode is the invitation code
    // the share carried (none for the application's share), taken back when that share failed.
    void didFinishShare(int responseCode, const QString& platform, const std::optional<QString>& carriedCode);

signals:
    // A short message for the user.
    void message(const QString& text);

private:
    void initShareUI();
    void initMyShareUI();
    // The five share buttons in a row from origin, side wide and gap apart, each with its caption
    // below in system font captionSize; button i has the tag tagBase + i and runs action with it.
    void addShareButtons(QWidget* parent, const QPointF& origin, double side, double gap, double captionSize,
                         const QColor& captionColor, int tagBase, const std::function<void(int)>& action);
    void removeCodePopup();
    void share(int index, const QString& title, const QString& text, const std::optional<QString>& carriedCode);

    ScreenMetrics m_metrics;
    ScrollView* m_shareView = nullptr;
    ScrollView* m_shareAppView = nullptr;
    Button* m_shareCodeButton = nullptr;
    QPointer<JYMaskView> m_blackView;

    QString m_shareCodeText;
    bool m_shareCode = false;
    bool m_shareSuccessCode = false;
    // The codes a share has delivered: they stay valid, whatever happens to a later pop-up or share.
    QSet<QString> m_sharedCodes;
};
