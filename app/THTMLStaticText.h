#pragma once

#include <QImage>
#include <QMap>
#include <QString>
#include <QTextBrowser>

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

signals:
    void AnchorClick(const QString &strAnchor);

protected:
    QVariant loadResource(int nType, const QUrl &name) override;

private:
    void LinkClicked(const QUrl &url);
    void FitHeight();

    QString m_strHtml;
    QMap<QString, QImage> m_mapPictures;
};
