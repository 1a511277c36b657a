#pragma once

// What the gallery's explorer may ask of a data source; it asks nothing yet.
class WCGalleryExploreDataSource
{
public:
    virtual ~WCGalleryExploreDataSource();
};
