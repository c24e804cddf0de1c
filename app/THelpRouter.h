#pragma once

#include <QMap>
#include <QString>

#include <functional>

class QUrl;
class QWidget;

// The program's help: HTML pages in one folder, opened with the desktop's opener. The folder
// holds "index.html" (the contents), "topics.txt" (lines "<context number or keyword>=<page>")
// and "CSHelp.txt" (lines "<context number>=<pop-up text>"). User-interface thread only.
class THelpRouter
{
public:
    // Opens a page; true when it was handed over.
    using Opener = std::function<bool(const QUrl &url)>;

    explicit THelpRouter(QString strHelpFolder, Opener fnOpen = {});

    // The "help" folder beside the program.
    [[nodiscard]] static QString ProgramHelpFolder();

    [[nodiscard]] const QString &HelpFolder() const { return m_strHelpFolder; }
    // The contents page: the help counts as installed when it exists.
    [[nodiscard]] QString HelpFile() const;
    [[nodiscard]] bool IsInstalled() const;

    // False when the page is missing or could not be opened.
    bool ShowContents() const;
    bool ShowContext(int nContext) const;
    bool ShowKeyword(const QString &strKeyword) const;

    // The short text shown for a control in "What's This?" mode; empty when there is none.
    [[nodiscard]] QString ContextPopup(int nContext) const;

    // The help context of a control: its own, else that of the nearest owner that has one; 0
    // when none has.
    static void SetHelpContext(QWidget *pControl, int nContext);
    [[nodiscard]] static int HelpContextOf(const QWidget *pControl);

private:
    bool ShowPage(const QString &strPage) const;

    QString m_strHelpFolder;
    Opener m_fnOpen;
    QMap<QString, QString> m_mapTopics;
    QMap<int, QString> m_mapPopups;
};
