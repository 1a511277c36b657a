#pragma once

#include "ScreenMetrics.h"

#include <QSizeF>

// The sizes of the personal centre's panels, by screen size and width class. Panels sit right
// of the 120-point menu and below the 44-point bar.
class MinePanelMetrics
{
public:
    // The panel's width and height.
    static QSizeF panelSize(const ScreenMetrics& m) { return QSizeF(m.newSCREENW - 120, m.newSCREENH - 44); }

    // The play-record grid: two rows of posters fill the panel's height, four columns centred
    // (the side inset goes negative on the narrowest screen, where the outer columns are cut).
    struct PlayRecordGrid
    {
        QSizeF itemSize;
        double sideInset = 0;
    };
    static PlayRecordGrid playRecordGrid(const ScreenMetrics& m);

    // The invitation-code panel: side of the get-code button, x of the rule texts.
    struct InvitationPanel
    {
        double s = 0;
        double r = 0;
    };
    static InvitationPanel invitationPanel(const ScreenMetrics& m);

    // The share-app panel: scale of the title image, button side, gap between buttons, space
    // above the buttons.
    struct ShareAppPanel
    {
        double k = 0;
        double b = 0;
        double g = 0;
        double f = 0;
    };
    static ShareAppPanel shareAppPanel(const ScreenMetrics& m);

    // The code pop-up: scale, button side, gap between buttons, x of the code caption, space above
    // the button bar, space above the buttons.
    struct CodePopup
    {
        double k = 0;
        double f = 0;
        double c = 0;
        double d = 0;
        double e = 0;
        double a = 0;
    };
    static CodePopup codePopup(const ScreenMetrics& m);
};
