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
// keeps accounts, SMS codes, invitation codes, profiles, play records and the latest feedback in
// memory while it runs (a restart forgets them all); an SMS code goes to standard error instead
// of a phone. Form bodies are read as the real back end reads them: decoded once.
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
    // A form field as the form decoding gives it ("+" a blank, every escape replaced, once, as
    // UTF-8); empty when absent.
    static QString formField(const QByteArray& formBody, const QString& name);

    // A piece of feedback as it was read: the sender's user id and the text.
    struct Suggestion
    {
        QString userId;
        QString text;
    };
    // The feedback received, oldest first; the latest maxSuggestions only.
    const QList<Suggestion>& suggestions() const { return m_suggestions; }
    static constexpr int maxSuggestions = 100;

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
    QList<Suggestion> m_suggestions;
    int m_nextUserId = 10001;
};
