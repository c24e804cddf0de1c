// The burning library's log switch of the Tools menu and the layout for screenshots.

#include "app/TMainWindow.h"
#include "engine/base/TAppRegistry.h"

#include <QAction>
#include <QGroupBox>
#include <QPalette>
#include <QWidget>

namespace {

const QColor s_panelColor(234, 234, 234);

} // namespace

void TMainWindow::menuToolsPopup()
{
    m_pMenuCreateBurnLog->setChecked(TAppRegistry::IsBurnLogEnabled());
}

void TMainWindow::menuCreateBurnLogClick()
{
    TAppRegistry::SetBurnLogEnabled(!TAppRegistry::IsBurnLogEnabled());
}

void TMainWindow::actPrepForMenuCaptureExecute()
{
    // The first use hides the input group on white; the second restores the window.
    const bool bWasCapture = m_bCaptureLayout;
    m_bCaptureLayout = !bWasCapture;
    for (QWidget *pPanel : { m_pPanel1, m_pPanel5 }) {
        QPalette palette = pPanel->palette();
        palette.setColor(QPalette::Window, bWasCapture ? s_panelColor : QColor(Qt::white));
        pPanel->setPalette(palette);
    }
    m_pGlGroupBox1->setVisible(bWasCapture);
}
