/*
 * Gives the refresh delegate interface its out-of-line virtual destructor.
 */
#include "lists/RefreshViewDelegate.h"

RefreshViewDelegate::~RefreshViewDelegate() = default;
