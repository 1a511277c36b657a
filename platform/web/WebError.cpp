#include "web/WebError.h"

WebError::Code WebError::codeForEngineError(int engineCode)
{
    switch (engineCode) {
    case -3:   // aborted
        return Cancelled;
    case -7:   // timed out
    case -118: // connection timed out
        return TimedOut;
    case -100: // connection closed
    case -101: // connection reset
    case -103: // connection aborted
        return NetworkConnectionLost;
    case -102: // connection refused
    case -104: // connection failed
    case -109: // address unreachable
        return CannotConnectToHost;
    case -105: // name not resolved
        return CannotFindHost;
    case -106: // internet disconnected
        return NotConnectedToInternet;
    case -300: // invalid URL
        return BadURL;
    case -301: // disallowed URL scheme
    case -302: // unknown URL scheme
        return UnsupportedURL;
    case -320: // invalid response
    case -324: // empty response
        return BadServerResponse;
    default:
        break;
    }
    // The engine's certificate and secure-connection errors.
    if (engineCode <= -200 && engineCode > -300)
        return SecureConnectionFailed;
    if (engineCode == -107 || engineCode == -113 || engineCode == -148)
        return SecureConnectionFailed;
    return Unknown;
}
