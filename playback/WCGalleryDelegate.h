#pragma once

// What a host of the image gallery may hear from it; the gallery tells it nothing yet.
class WCGalleryDelegate
{
public:
    virtual ~WCGalleryDelegate();
};
