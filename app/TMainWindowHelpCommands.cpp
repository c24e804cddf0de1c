// The commands of the Help menu besides the help itself: the tips, the update check and the
// maker's web pages.

#include "app/DesktopOpener.h"
#include "app/TCheckForUpdatesDlg.h"
#include "app/TMainWindow.h"
#include "app/TTipDisplayer.h"

#include <QUrl>

namespace {

constexpr int s_nInstalledResult = 1;
const QString s_strProblemReportPage =
    QStringLiteral("https://www.ferrovaleworks.example/korvantel/problem-report/");
const QString s_strMakerHomePage = QStringLiteral("https://www.ferrovaleworks.example/");

} // namespace

void TMainWindow::ShowStartUpTip()
{
    (new TTipDisplayer(this))->exec();
}

void TMainWindow::menuShowTipClick()
{
    (new TTipDisplayer(this))->exec();
}

void TMainWindow::menuCheckForUpdatesClick()
{
    TCheckForUpdatesDlg dialog(this);
    if (dialog.exec() == s_nInstalledResult)
        close();
}

void TMainWindow::menuProblemReportClick()
{
    (void)DesktopOpener::OpenWebLink(QUrl(s_strProblemReportPage));
}

void TMainWindow::menuFerrovaleworksWebSiteClick()
{
    (void)DesktopOpener::OpenWebLink(QUrl(s_strMakerHomePage));
}
