#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTextBrowser>

class QMouseEvent;
class QUrl;

// A read-only HTML text as wide as it is set and as high as its text, with pictures taken by
// name from its own container. A link whose target holds "://" or "mailto:" opens through the
// desktop when it is http, https or mailto; every other link goes to OnAnchorClick.
// User-interface thread only.
class THTMLStaticText : public QTextBrowser
{
    Q_OBJECT

public:
    explicit THTMLStaticText(QWidget *pOwner = nullptr);

    // The text exactly as set.
    [[nodiscard]] const QString &HTMLText() const { return m_strHtml; }
    void SetHTMLText(const QString &strHtml);

    // An <img src="strName"> of the text shows this picture.
    void AddPicture(const QString &strName, const QImage &picture);

    // Fixes the width and lets the height follow the text.
    void SetTextWidth(int nWidth);

    // The colour of a link while the mouse is over it; invalid (the default) keeps its colour.
    void SetLinkHoverColor(const QColor &color) { m_linkHoverColor = color; }

signals:
    void AnchorClick(const QString &strAnchor);

protected:
    QVariant loadResource(int nType, const QUrl &name) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    bool viewportEvent(QEvent *pEvent) override;

private:
    void LinkClicked(const QUrl &url);
    // The link's target as the text writes it: QUrl lowers the letter case of a scheme.
    [[nodiscard]] QString WrittenTarget(const QUrl &url) const;
    void FitHeight();
    // Colours the link at the point, or none.
    void HoverLinkAt(const QPoint &point);

    QString m_strHtml;
    QString m_strPressedHref; // the link under the last mouse press
    QMap<QString, QImage> m_mapPictures;
    QColor m_linkHoverColor;
};
