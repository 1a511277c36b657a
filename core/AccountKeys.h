#pragma once

// The keys of the account record in the user defaults, shared by every screen that reads or
// writes it.
struct AccountKeys
{
    // Boolean: a user is logged in (absent reads as not).
    static constexpr char YarroisLogin[] = "YarroisLoginV1.1.2";
    // Text: the user id the login returned.
    static constexpr char userId[] = "userId";
    // Text: the phone number used at login.
    static constexpr char phoneNo[] = "phoneNo";
    // Text: the invitation code of an invitation-code login; absent after an SMS-code login.
    static constexpr char keepCode[] = "keepCode";
    // Dictionary: the last profile reply.
    static constexpr char userInfo[] = "userInfo";
    // Text: path of the local avatar image.
    static constexpr char headImg[] = "headImg";
};
