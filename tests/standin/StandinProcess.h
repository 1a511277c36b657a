#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The stand-in of the back ends, started as its own process on free loopback ports, with the
// settings file it writes for the program and the lines it prints on its standard error.
class StandinProcess : public QObject
{
    Q_OBJECT
public:
    // Starts it in environment, with the further arguments; settingsFile is where it writes the
    // program's settings.
    explicit StandinProcess(const QString& settingsFile,
                            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                            const QStringList& arguments = {});
    ~StandinProcess() override;

    // Runs the event loop until a line holding text has come (or timeoutMs passed).
    bool waitForLine(const QString& text, int timeoutMs);
    // The code of the latest "SMS code for <mobile>: <code>" line, empty before one.
    QString smsCode(const QString& mobile) const;
    QStringList lines() const { return m_lines; }
    QString settingsFile() const { return m_settingsFile; }

private:
    void read();

    QProcess m_process;
    QString m_settingsFile;
    QByteArray m_partial;
    QStringList m_lines;
};
