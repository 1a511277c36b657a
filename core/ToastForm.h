#pragma once

// The forms of a screen's short message (see YRORootVC::displayMessageWithText).
enum class ToastForm {
    A,   // at least half the width by 58, 0.35 of the height below centre, opacity 0.8
    B,   // 0.35 of the height below centre, opacity 0.8
    C,   // 0.35 of the screen's height at the call below centre, opacity 0.8
    D,   // centred, opaque
    Web, // the web pages' network message: like A but 0.1 of the height down, opaque, 2.5 s
};
