#pragma once

#include <QDialog>

class QPushButton;
class THTMLStaticText;

// The about box: the logo, the product name, the version and the release date, and two links
// to the maker's web pages. Shown modally by its owner; "Close", Esc and the window's close all
// give 2. User-interface thread only.
class TAboutBoxForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBoxForm(QWidget *pOwner);

    [[nodiscard]] THTMLStaticText *HTMLStaticText() const { return m_pHtmlStaticText; }
    [[nodiscard]] QPushButton *LbButton1() const { return m_pLbButton1; }

    // The designed text with "%PRODUCT_VERSION%" and "%RELEASE_DATE%", in any letter case,
    // replaced by the version text and the release date.
    [[nodiscard]] static QString FillInIdentity(QString strHtml);

    void reject() override;

private:
    THTMLStaticText *m_pHtmlStaticText = nullptr;
    QPushButton *m_pLbButton1 = nullptr;
};
