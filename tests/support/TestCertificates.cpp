/*
 * Runs openssl in steps inside a temporary folder the object owns, making two self-signed
 * authorities and a server certificate signed by the first. It then reads the server's files back
 * as a Qt TLS configuration. The constructor stops at the first failing step and keeps its reason
 * in m_error. The file getters return paths whether or not those files were made, so callers check
 * isValid first. serverConfiguration reads the files again on every call.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStandardPaths>
#include <QTemporaryDir>

// The temporary folder and every file openssl wrote into it are removed when the object goes.
struct TestCertificates::Folder
{
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

namespace {

// Runs openssl with arguments in folder; an empty text when it succeeded, else why not.
QString runOpenssl(const QString& folder, const QStringList& arguments)
{
    // Looked up on PATH at every step; when it is absent, the text names the script that installs
    // it.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return QStringLiteral("the openssl command is not installed (scripts/install-deps)");
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(openssl, arguments);
    // Sixty seconds at most per step. A process that outlasts that is killed and waited for before
    // the function returns.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("openssl did not finish");
    }
    // A crash or a non-zero exit both fail the step. The message names the subcommand (the first
    // argument) and adds openssl's standard error.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("openssl %1 failed: %2")
            .arg(arguments.value(0), QString::fromLocal8Bit(process.readAllStandardError()));
    return {};
}

QStringList newKeyArguments(const QString& keyFile)
{
    // A fresh P-256 EC key, written unencrypted (-nodes) to keyFile, which fits the QSsl::Ec read
    // in serverConfiguration.
    return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", keyFile};
}

// A self-signed authority, its key in name.key and its certificate in name.pem.
QStringList authorityArguments(const QString& name)
{
    // A self-signed certificate valid for two days, marked as an authority that may sign
    // certificates.
    return QStringList{"req", "-x509"} + newKeyArguments(name + ".key") +
           QStringList{"-out", name + ".pem", "-days", "2", "-subj", "/CN=Yarro test authority " + name,
                       "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"};
}

}  // namespace

TestCertificates::TestCertificates() : m_folder(std::make_unique<Folder>())
{
    if (!m_folder->dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString folder = m_folder->dir.path();
    {
        QFile extensions(m_folder->path(QStringLiteral("server.ext")));
        if (!extensions.open(QIODevice::WriteOnly) ||
            extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                             "extendedKeyUsage=serverAuth\nkeyUsage=digitalSignature\n") < 0) {
            m_error = QStringLiteral("cannot write the server certificate's extensions");
            return;
        }
    }
    // The steps run in order: the signing step needs server.csr from the step before it, and
    // authority.pem and authority.key from the first.
    const QList<QStringList> steps = {
        authorityArguments(QStringLiteral("authority")),
        authorityArguments(QStringLiteral("other")),
        QStringList{"req"} + newKeyArguments(QStringLiteral("server.key")) +
            QStringList{"-out", "server.csr", "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", "server.csr", "-CA", "authority.pem", "-CAkey", "authority.key", "-set_serial", "2",
         "-days", "2", "-extfile", "server.ext", "-out", "server.pem"},
    };
    for (const QStringList& step : steps) {
        // Each step overwrites m_error, so it ends up empty only when every step succeeded.
        m_error = runOpenssl(folder, step);
        if (!m_error.isEmpty())
            return;
    }
    // A last check that Qt parses what openssl wrote. A null certificate or key makes the object
    // invalid even though openssl exited cleanly.
    if (serverConfiguration().localCertificate().isNull() || serverConfiguration().privateKey().isNull())
        m_error = QStringLiteral("the server's certificate or key does not read");
}

TestCertificates::~TestCertificates() = default;

QString TestCertificates::authorityFile() const
{
    return m_folder->path(QStringLiteral("authority.pem"));
}

QString TestCertificates::otherAuthorityFile() const
{
    return m_folder->path(QStringLiteral("other.pem"));
}

QSslConfiguration TestCertificates::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QFile certificate(m_folder->path(QStringLiteral("server.pem")));
    QFile key(m_folder->path(QStringLiteral("server.key")));
    // A file that does not open leaves that part of the configuration unset; the constructor's
    // check then sees it as null.
    if (certificate.open(QIODevice::ReadOnly))
        configuration.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
    if (key.open(QIODevice::ReadOnly))
        configuration.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
    // The server asks nothing of its clients; no client certificate is checked.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}
