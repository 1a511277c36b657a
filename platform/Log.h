#pragma once

#include <QLoggingCategory>

// The program's debug lines, to standard error. Nothing secret goes here.
Q_DECLARE_LOGGING_CATEGORY(lcYarro)

#define yLog() qCDebug(lcYarro).noquote()
#define yWarn() qCWarning(lcYarro).noquote()
