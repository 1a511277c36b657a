#pragma once

#include <QString>

// Why a web view's load failed, in the platform's URL error codes.
struct WebError
{
    enum Code {
        Unknown = -1,
        Cancelled = -999,          // stopped, or replaced by another load
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,    // an address the web view does not load
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,
        SecureConnectionFailed = -1200,
    };

    int code = Unknown;
    // What the engine reported (its network error number), 0 when the failure is the web view's own.
    int engineCode = 0;
    QString text;

    // The code for one of the engine's network errors (negative numbers).
    static Code codeForEngineError(int engineCode);
};
