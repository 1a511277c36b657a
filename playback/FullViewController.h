#pragma once

#include "window/ViewController.h"

class FullView;

// The full-screen container a play page presents and moves its player into: a black view over
// the whole window, landscape only.
class FullViewController : public ViewController
{
    Q_OBJECT
public:
    explicit FullViewController(QWidget* parent = nullptr);
    ~FullViewController() override;

    // The container's view (made by loadView); hosts add the player to it.
    FullView* view();

    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(unsigned orientation) const;

protected:
    void loadView();
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FullView* m_view = nullptr;
};
