/*
 * Shows HTML as a read-only, frameless text whose height is recomputed from the laid-out document
 * whenever the text, a picture or the width changes. Images resolve only through the picture map
 * in loadResource. A mouse press records the link under the pointer, so the anchorClicked that
 * follows can be mapped back to the target as the text writes it. Mouse moves and leaving the
 * viewport recolour the link under the pointer through extra selections, but only when a hover
 * colour is set. Clicked targets holding "://" or "mailto:" go to DesktopOpener; all others are
 * emitted as AnchorClick.
 */
#include "app/THTMLStaticText.h"

#include "app/DesktopOpener.h"

#include <QImage>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

THTMLStaticText::THTMLStaticText(QWidget *pOwner)
    : QTextBrowser(pOwner)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With navigation off, QTextBrowser does not follow a link itself, so each click arrives only
    // as anchorClicked and is routed by LinkClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, &THTMLStaticText::LinkClicked);
}

void THTMLStaticText::SetHTMLText(const QString &strHtml)
{
    m_strHtml = strHtml;
    // Hover highlights hold character positions in the old text, so they are dropped before that
    // text is replaced.
    setExtraSelections({});
    setHtml(strHtml);
    FitHeight();
}

void THTMLStaticText::AddPicture(const QString &strName, const QImage &picture)
{
    m_mapPictures.insert(strName, picture);
    // Laying out the stored text again lets its <img> elements be looked up through loadResource
    // with the new picture now in the map.
    setHtml(m_strHtml);
    FitHeight();
}

void THTMLStaticText::SetTextWidth(int nWidth)
{
    setFixedWidth(nWidth);
    FitHeight();
}

QVariant THTMLStaticText::loadResource(int nType, const QUrl &name)
{
    // Pictures come from the container only, never from files named by the text.
    if (nType == QTextDocument::ImageResource) {
        const auto it = m_mapPictures.constFind(name.toString());
        return it != m_mapPictures.constEnd() ? QVariant(*it) : QVariant();
    }
    // Resources other than images keep the base class's handling.
    return QTextBrowser::loadResource(nType, name);
}

void THTMLStaticText::mousePressEvent(QMouseEvent *pEvent)
{
    // Taken before the base class handles the press, so WrittenTarget can compare it with the URL
    // of the anchorClicked that follows.
    m_strPressedHref = anchorAt(pEvent->position().toPoint());
    QTextBrowser::mousePressEvent(pEvent);
}

void THTMLStaticText::mouseMoveEvent(QMouseEvent *pEvent)
{
    QTextBrowser::mouseMoveEvent(pEvent);
    HoverLinkAt(pEvent->position().toPoint());
}

bool THTMLStaticText::viewportEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::Leave)
        HoverLinkAt(QPoint(-1, -1));
    return QTextBrowser::viewportEvent(pEvent);
}

void THTMLStaticText::HoverLinkAt(const QPoint &point)
{
    if (!m_linkHoverColor.isValid())
        return;
    QList<ExtraSelection> vSelections;
    const QString strHref = point.x() < 0 ? QString() : anchorAt(point);
    if (!strHref.isEmpty()) {
        // The link's text: the neighbouring fragments of its block that carry the same target.
        const QTextCursor at = cursorForPosition(point);
        const QTextBlock block = at.block();
        int nStart = -1;
        int nEnd = -1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor() && fragment.charFormat().anchorHref() == strHref) {
                if (nStart < 0)
                    nStart = fragment.position();
                nEnd = fragment.position() + fragment.length();
                continue;
            }
            // A run of matching fragments that ends at or after the cursor is the link under it; a
            // run that ended earlier is dropped, so a later link with the same target can start a
            // new run. Example: in "[x] and [x]" with the cursor on the second link, the first run
            // is reset at " and ".
            if (nStart >= 0 && nEnd >= at.position())
                break;
            nStart = -1;
            nEnd = -1;
        }
        // The cursor may lie outside the run found, for example when the last run ends before it,
        // and then nothing is highlighted.
        if (nStart >= 0 && at.position() >= nStart && at.position() <= nEnd) {
            ExtraSelection selection;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(nStart);
            selection.cursor.setPosition(nEnd, QTextCursor::KeepAnchor);
            selection.format.setForeground(m_linkHoverColor);
            vSelections << selection;
        }
    }
    setExtraSelections(vSelections);
}

QString THTMLStaticText::WrittenTarget(const QUrl &url) const
{
    // The usual case: the pressed link's own text matches the clicked URL.
    if (!m_strPressedHref.isEmpty() && QUrl(m_strPressedHref) == url)
        return m_strPressedHref;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString strHref = it.fragment().charFormat().anchorHref();
            if (!strHref.isEmpty() && QUrl(strHref) == url)
                return strHref;
        }
    // No fragment matches, so the URL's own spelling is used.
    return url.toString();
}

void THTMLStaticText::LinkClicked(const QUrl &url)
{
    const QString strTarget = WrittenTarget(url);
    if (strTarget.contains(QStringLiteral("://"))
        || strTarget.contains(QStringLiteral("mailto:"))) {
        (void)DesktopOpener::OpenWebLink(url);
        return;
    }
    emit AnchorClick(strTarget);
}

void THTMLStaticText::FitHeight()
{
    document()->setTextWidth(width());
    // The document is first given the widget's width, so its height is that of the wrapped text; a
    // laid-out height of 37.4 pixels gives 38, so the last line is not cut off.
    setFixedHeight(static_cast<int>(std::ceil(document()->size().height())));
}
