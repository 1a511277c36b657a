#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class StandinCatalogue;
class StandinServer;
struct StandinReply;
struct StandinRequest;

// The stand-in of the operator's video back end: every service path the program calls, under
// the context path "/yarrovideo/1.1.2", with the parameters deciphered with the shared key. It
// keeps accounts, SMS codes, invitation codes, profiles and play records in memory while it
// runs; an SMS code goes to standard error instead of a phone.
class VideoBackEnd : public QObject
{
    Q_OBJECT
public:
    static constexpr char contextPath[] = "/yarrovideo/1.1.2";
    static constexpr char rootPath[] = "/yarrovideo";

    VideoBackEnd(StandinServer& server, StandinServer& web, const StandinCatalogue& catalogue,
                 QObject* parent = nullptr);

    // The parameters of an enciphered form body ("platform=ios&code=..."), by name; absent when
    // the code is missing or does not decipher with the shared key.
    static std::optional<QMap<QString, QString>> parameters(const QByteArray& formBody);
    // A clear form field, decoded; empty when absent.
    static QString formField(const QByteArray& formBody, const QString& name);

private:
    struct Account
    {
        QString userId;
        QString mobile;
        QString nickName;
        QString sex;
        QString headPhoto;
        QString invitationCode;
        QString password;
        QList<QString> playRecords;  // content ids, the latest first
    };

    void route(const QString& path, std::function<StandinReply(const QMap<QString, QString>&)> handler);
    void plain(const QString& path, std::function<StandinReply(const StandinRequest&)> handler);
    Account& accountOf(const QString& mobile);
    Account* accountById(const QString& userId);

    StandinReply sendMessage(const QMap<QString, QString>& p);
    StandinReply userLogin(const QMap<QString, QString>& p);
    StandinReply userInfo(const QMap<QString, QString>& p);
    StandinReply savePlayRecord(const QMap<QString, QString>& p);
    StandinReply playRecords(const QMap<QString, QString>& p);
    StandinReply uploadUserLogo(const StandinRequest& request);

    StandinServer& m_server;
    StandinServer& m_web;
    const StandinCatalogue& m_catalogue;
    QHash<QString, Account> m_accounts;  // by mobile
    QHash<QString, QString> m_smsCodes;  // mobile -> the latest code sent
    QHash<QString, QByteArray> m_avatars; // file name -> JPEG
    int m_nextUserId = 10001;
};
