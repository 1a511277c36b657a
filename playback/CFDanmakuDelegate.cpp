/*
 * The out-of-line virtual destructor of the comment engine's delegate interface.
 */
#include "CFDanmakuDelegate.h"

CFDanmakuDelegate::~CFDanmakuDelegate() = default;
