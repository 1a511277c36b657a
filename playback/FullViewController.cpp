/*
 * Hosts the full-screen player. The controller makes its FullView lazily, keeps it sized to its
 * own rect and allows landscape only. It also registers a full-screen state whose exit clicks the
 * contained player's back button, or dismisses the container when no player is in it.
 */
#include "FullViewController.h"

#include "FMGVideoPlayView.h"
#include "FullView.h"
#include "views/Button.h"

FullViewController::FullViewController(QWidget* parent)
    : ViewController(parent)
{
    // The container is a full-screen state; the way out is the back button of the player in it.
    setFullScreenState(true, [this] {
        // Only a player placed directly on the view counts; clicking its back button runs the
        // host's leave-full-screen path.
        if (auto* player = view()->findChild<FMGVideoPlayView*>(QString(), Qt::FindDirectChildrenOnly))
            player->backButton()->click();
        else if (ViewController* presenting = presentingViewController())
            presenting->dismissViewController(false);
    });
}

FullViewController::~FullViewController() = default;

FullView* FullViewController::view()
{
    // Created on first use, so view() does not return null.
    if (!m_view)
        loadView();
    return m_view;
}

void FullViewController::loadView()
{
    m_view = new FullView(this);
    m_view->setObjectName(QStringLiteral("FullView"));
    m_view->setGeometry(rect());
    m_view->show();
}

void FullViewController::viewDidLoad()
{
    // Forces the view into being as soon as the controller loads.
    view();
}

void FullViewController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    // A resize before the view exists has nothing to fit.
    if (m_view)
        m_view->setGeometry(rect());
}

unsigned FullViewController::supportedInterfaceOrientations() const
{
    return Orientation::Landscape;
}

bool FullViewController::shouldAutorotateToInterfaceOrientation(unsigned) const
{
    return true;
}
