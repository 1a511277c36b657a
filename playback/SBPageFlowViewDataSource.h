#pragma once

#include <QSizeF>
#include <QtGlobal>

class SBPageFlowView;
class View;

// What a cover flow shows: the number of pages, the size of one page and the view of a page.
// The flow asks at each reload only.
class SBPageFlowViewDataSource
{
public:
    virtual ~SBPageFlowViewDataSource();

    virtual qint64 numberOfPagesInFlowView(SBPageFlowView* flowView) = 0;
    virtual QSizeF sizeForPageInFlowView(SBPageFlowView* flowView) = 0;
    // A new view for the page at index (0 <= index < the number of pages); the flow takes it.
    virtual View* flowView(SBPageFlowView* flowView, qint64 index) = 0;
};
