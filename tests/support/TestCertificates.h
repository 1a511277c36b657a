#pragma once

#include <QSslConfiguration>
#include <QString>

#include <memory>

// Certificates for a test server over https on the loopback address, made at test time with the
// openssl command-line tool (EC keys, valid for two days from now) into a temporary folder that
// lives as long as the object: a certificate authority of the test's own, and a server
// certificate it signed for 127.0.0.1 and localhost. A second authority, which signed nothing
// the server shows, stands for one that is not the server's.
class TestCertificates
{
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // False when openssl is missing or failed; errorText() says why.
    bool isValid() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }

    // PEM files of the authority that signed the server's certificate, and of the other one.
    QString authorityFile() const;
    QString otherAuthorityFile() const;
    // The server's certificate and key, for FakePeer's https constructor.
    QSslConfiguration serverConfiguration() const;

private:
    struct Folder;
    std::unique_ptr<Folder> m_folder;
    QString m_error;
};
