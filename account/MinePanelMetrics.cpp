/*
 * Derives the panel layout numbers from ScreenMetrics, either computed from the panel size or
 * picked per width class through byWidth, with W568 passed as the last argument.
 */
#include "MinePanelMetrics.h"

MinePanelMetrics::PlayRecordGrid MinePanelMetrics::playRecordGrid(const ScreenMetrics& m)
{
    const QSizeF panel = panelSize(m);
    // Two rows with a 5-point gap share the panel height, and each poster is 0.71 as wide as it is
    // tall; a 276-point panel gives h 135.5 and w about 96.2.
    const double h = (panel.height() - 5) * 0.5;
    const double w = h * 0.71;
    return {QSizeF(w, h), (panel.width() - 4 * w - 15) * 0.5};
}

MinePanelMetrics::InvitationPanel MinePanelMetrics::invitationPanel(const ScreenMetrics& m)
{
    return m.byWidth<InvitationPanel>({104, 20}, {104, 40}, {130, 90}, {156, 120}, WidthClass::W568);
}

MinePanelMetrics::ShareAppPanel MinePanelMetrics::shareAppPanel(const ScreenMetrics& m)
{
    return m.byWidth<ShareAppPanel>({1.0, 55, 15, 25}, {1.0, 60, 20, 25}, {1.1, 65, 25, 30}, {1.2, 70, 30, 40},
                                    WidthClass::W568);
}

MinePanelMetrics::CodePopup MinePanelMetrics::codePopup(const ScreenMetrics& m)
{
    // The two smallest classes share one set of values.
    const CodePopup small{0.8, 50, 10, 60, 25, 15};
    return m.byWidth<CodePopup>(small, small, {1.0, 60, 15, 100, 30, 25}, {1.1, 65, 20, 120, 40, 30},
                                WidthClass::W568);
}
