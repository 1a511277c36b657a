/*
 * Hosts the player as a page does: addPlayer() puts it inline at the top of the column with the
 * page as its delegate. The player's orientation callback then moves it into a newly presented
 * full-screen container, or back into the column. addPlayer() must come first, since the callback
 * uses player.
 */
#include "PlayPage.h"

#include "FMGVideoPlayView.h"
#include "FullView.h"
#include "FullViewController.h"

PlayPage::PlayPage(QRect columnFrame)
{
    column = new QWidget(this);
    column->setGeometry(columnFrame);
    column->show();
}

FMGVideoPlayView* PlayPage::addPlayer()
{
    player = FMGVideoPlayView::videoPlayView(column);
    player->setDelegate(this);
    player->setContrainerViewController(this);
    player->setFrame(QRectF(0, 0, player->inlineWidth(), player->inlineHeight()));
    player->isSetFullscreen(false);
    player->show();
    return player;
}

void PlayPage::videoplayViewSwitchOrientation(bool fullScreen)
{
    if (fullScreen) {
        player->backView()->show();
        auto* container = new FullViewController;
        // The player moves only inside the completion lambda, after presenting.
        presentViewController(container, false, [this, container] {
            player->setParent(container->view());
            player->setFrame(QRectF(container->view()->rect()));
            player->show();
        });
        return;
    }
    player->backView()->hide();
    dismissViewController(false, [this] {
        player->setParent(column);
        player->setFrame(QRectF(0, 0, player->inlineWidth(), player->inlineHeight()));
        player->show();
    });
}
