#pragma once

// How an animation's progress follows the time that has passed (see Animation::progress).
enum class AnimationCurve { Linear, EaseIn, EaseOut, EaseInOut };
