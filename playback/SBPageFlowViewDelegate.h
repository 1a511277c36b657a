#pragma once

#include <QtGlobal>

class SBPageFlowView;
class View;

// What a cover flow tells the screen that hosts it.
class SBPageFlowViewDelegate
{
public:
    virtual ~SBPageFlowViewDelegate();

    // A page view kept in reserve now stands for the page at index: the delegate fills it anew.
    virtual void didReloadData(View* cell, qint64 index) = 0;
    // A scroll came to rest (also when it ended on the page it began on), with the centre page.
    virtual void didScrollToPage(qint64 index, SBPageFlowView* flowView);
    // The centre page was tapped.
    virtual void didSelectItemAtIndex(qint64 index, SBPageFlowView* flowView);
};
