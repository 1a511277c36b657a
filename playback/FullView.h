#pragma once

#include "views/View.h"

// The black view of the full-screen container. Children that cover the whole view keep covering
// it when it changes size.
class FullView : public View
{
    Q_OBJECT
public:
    explicit FullView(QWidget* parent = nullptr);
    ~FullView() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
