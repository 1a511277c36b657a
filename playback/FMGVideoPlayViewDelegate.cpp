/*
 * Gives the delegate interface its defaulted virtual destructor, defined out of line.
 */
#include "FMGVideoPlayViewDelegate.h"

FMGVideoPlayViewDelegate::~FMGVideoPlayViewDelegate() = default;
