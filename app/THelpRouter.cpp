/*
 * Reads two "name=value" files from the help folder once, at construction, into a topic map and a
 * pop-up map. It turns a context number, a keyword or the contents request into a file in that
 * folder and hands it to an opener. A missing file gives an empty map, so every lookup in it then
 * fails quietly. Each Show method ends in ShowPage, which checks the page name and that the file
 * exists before the opener is called; the opener is the desktop's unless the caller supplies one.
 */
#include "app/THelpRouter.h"

#include "app/DesktopOpener.h"
#include "engine/base/UtilFuncsHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {

const QString s_strContents = QStringLiteral("index.html");
const QString s_strTopics = QStringLiteral("topics.txt");
const QString s_strPopups = QStringLiteral("CSHelp.txt");

// "name=value" lines; blank lines and lines starting with "#" are skipped.
QMap<QString, QString> ReadPairs(const QString &strPath)
{
    QMap<QString, QString> mapPairs;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return mapPairs;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString strLine = stream.readLine().trimmed();
        const qsizetype nEquals = strLine.indexOf(QLatin1Char('='));
        // nEquals <= 0 drops lines with no "=" and lines whose name is empty, such as
        // "=page.html".
        if (strLine.isEmpty() || strLine.startsWith(QLatin1Char('#')) || nEquals <= 0)
            continue;
        // Both sides are trimmed, so " 12 = a.html " maps "12" to "a.html"; a name repeated later
        // in the file keeps its last value.
        mapPairs.insert(strLine.left(nEquals).trimmed(), strLine.mid(nEquals + 1).trimmed());
    }
    return mapPairs;
}

bool OpenWithDesktop(const QUrl &url)
{
    return DesktopOpener::Open(url);
}

} // namespace

THelpRouter::THelpRouter(QString strHelpFolder, Opener fnOpen)
    : m_strHelpFolder(std::move(strHelpFolder))
    , m_fnOpen(fnOpen ? std::move(fnOpen) : Opener(OpenWithDesktop))
    , m_mapTopics(ReadPairs(QDir(m_strHelpFolder).filePath(s_strTopics)))
{
    const QMap<QString, QString> mapPopups = ReadPairs(QDir(m_strHelpFolder).filePath(s_strPopups));
    for (auto it = mapPopups.cbegin(); it != mapPopups.cend(); ++it) {
        bool bNumber = false;
        const int nContext = it.key().toInt(&bNumber);
        // Names that are not whole numbers, such as keywords, are skipped.
        if (bNumber)
            m_mapPopups.insert(nContext, it.value());
    }
}

QString THelpRouter::ProgramHelpFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

QString THelpRouter::HelpFile() const
{
    return QDir(m_strHelpFolder).filePath(s_strContents);
}

bool THelpRouter::IsInstalled() const
{
    return QFileInfo(HelpFile()).isFile();
}

bool THelpRouter::ShowContents() const
{
    return ShowPage(s_strContents);
}

bool THelpRouter::ShowContext(int nContext) const
{
    // Numbers and keywords share one topic map: context 12 looks up the name "12". An unknown one
    // gives an empty page, which ShowPage refuses.
    return ShowPage(m_mapTopics.value(QString::number(nContext)));
}

bool THelpRouter::ShowKeyword(const QString &strKeyword) const
{
    return ShowPage(m_mapTopics.value(strKeyword));
}

QString THelpRouter::ContextPopup(int nContext) const
{
    return m_mapPopups.value(nContext);
}

void THelpRouter::SetHelpContext(QWidget *pControl, int nContext)
{
    UtilFuncs::SetHelpContext(pControl, nContext);
}

int THelpRouter::HelpContextOf(const QWidget *pControl)
{
    return UtilFuncs::HelpContextOf(pControl);
}

bool THelpRouter::ShowPage(const QString &strPage) const
{
    // Pages are plain file names inside the help folder.
    if (strPage.isEmpty() || strPage.contains(QLatin1Char('/')))
        return false;
    const QString strPath = QDir(m_strHelpFolder).filePath(strPage);
    // A missing page, or a folder of that name, returns false without calling the opener.
    if (!QFileInfo(strPath).isFile())
        return false;
    return m_fnOpen(QUrl::fromLocalFile(strPath));
}
