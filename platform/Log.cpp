/*
 * Defines the "yarro" logging category that the yLog and yWarn macros write through.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcYarro, "yarro")
