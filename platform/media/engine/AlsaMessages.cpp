#include "media/engine/AlsaMessages.h"

#include <alsa/asoundlib.h>

#include <QLoggingCategory>
#include <QString>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcAlsa, "alsa")

// The library's error handler (snd_lib_error_handler_t), called on whichever thread the library
// failed on. Longer messages are cut here already; the log cuts them further.
void writeToLog(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    QString message = QStringLiteral("%1:%2:(%3) %4")
                          .arg(QString::fromLocal8Bit(file ? file : ""))
                          .arg(line)
                          .arg(QString::fromLocal8Bit(function ? function : ""), QString::fromLocal8Bit(text));
    if (error != 0)
        message += QStringLiteral(": ") + QString::fromLocal8Bit(snd_strerror(error));
    qCDebug(lcAlsa).noquote() << message;
}

}  // namespace

void AlsaMessages::routeToLog()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&writeToLog); });
}
