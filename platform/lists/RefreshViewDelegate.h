#pragma once

class RefreshView;

// Told when a pull-to-refresh header or footer enters its loading state, by the user's pull or
// by code. The owner loads, then ends the view's loading.
class RefreshViewDelegate
{
public:
    virtual ~RefreshViewDelegate();
    virtual void refreshViewBeginRefreshing(RefreshView* refreshView) = 0;
};
