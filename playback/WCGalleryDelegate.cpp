/*
 * Defines the gallery delegate's empty virtual destructor, out of line.
 */
#include "WCGalleryDelegate.h"

WCGalleryDelegate::~WCGalleryDelegate() = default;
