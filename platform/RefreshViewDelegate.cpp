/*
 * Gives the class its destructor out of line, with default behaviour.
 */
#include "RefreshViewDelegate.h"

RefreshViewDelegate::~RefreshViewDelegate() = default;
