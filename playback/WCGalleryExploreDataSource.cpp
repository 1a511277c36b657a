/*
 * Defines the explore data source's empty virtual destructor, out of line.
 */
#include "WCGalleryExploreDataSource.h"

WCGalleryExploreDataSource::~WCGalleryExploreDataSource() = default;
