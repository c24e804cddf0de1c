/*
 * Builds the about box from a fixed HTML text whose version and release-date placeholders are
 * filled in from the application registry. The logo image is handed to the text widget by name.
 * The Close button and reject both end the dialog with ModalResult::Cancel.
 */
#include "app/TAboutBoxForm.h"

#include "app/THTMLStaticText.h"
#include "app/THelpRouter.h"
#include "engine/base/FormLook.h"
#include "engine/base/ModalResults.h"
#include "engine/base/TAppRegistry.h"
#include "engine/base/ZUtilFuncs.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int s_nHelpContext = 200;
constexpr int s_nTextWidth = 280;

const QStringList s_vDesignedHtml = {
    QStringLiteral("<P align=\"center\">"),
    QStringLiteral("<IMG src=\"KorvantelLogo.gif\"> <BR>"),
    QStringLiteral("<B>Korvantel CD Recorder</B><BR>"),
    QStringLiteral("Version: %PRODUCT_VERSION%<br>"),
    QStringLiteral("Release Date: %RELEASE_DATE%"),
    QStringLiteral("<BR><BR>"),
    QStringLiteral(
        "<A href=\"https://www.ferrovaleworks.example/\">www.ferrovaleworks.example</A><BR>"),
    QStringLiteral("<A href=\"https://www.ferrovaleworks.example/korvantel/\">Korvantel CD "
                   "Recorder on the web</A>"),
    QStringLiteral("</P>"),
};

} // namespace

// Only a title bar, a system menu and a close button are asked for, so the window offers no
// minimize or maximize.
TAboutBoxForm::TAboutBoxForm(QWidget *pOwner)
    : QDialog(pOwner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBoxForm"));
    setWindowTitle(QStringLiteral("About Korvantel CD Recorder"));
    FormLook::ApplyFormLook(this);
    THelpRouter::SetHelpContext(this, s_nHelpContext);

    m_pHtmlStaticText = new THTMLStaticText(this);
    m_pHtmlStaticText->setObjectName(QStringLiteral("HTMLStaticText"));
    // Registered under the name the IMG tag uses, so the logo comes from the application's
    // resources.
    m_pHtmlStaticText->AddPicture(
        QStringLiteral("KorvantelLogo.gif"), QImage(QStringLiteral(":/app/KorvantelLogo.png")));
    m_pHtmlStaticText->SetTextWidth(s_nTextWidth);
    // The lines are joined with newlines, which HTML treats as white space, so the layout comes
    // from the tags.
    m_pHtmlStaticText->SetHTMLText(FillInIdentity(s_vDesignedHtml.join(QLatin1Char('\n'))));

    m_pLbButton1 = FormLook::NewButton(this, QStringLiteral("Close"), QStringLiteral("LbButton1"));
    m_pLbButton1->setDefault(true);
    connect(m_pLbButton1, &QPushButton::clicked, this, [this] { done(ModalResult::Cancel); });

    auto *pButtonRow = new QHBoxLayout;
    pButtonRow->addStretch();
    pButtonRow->addWidget(m_pLbButton1);
    pButtonRow->addStretch();
    auto *pLayout = new QVBoxLayout(this);
    // The dialog takes the size of its content and cannot be resized.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(m_pHtmlStaticText);
    pLayout->addLayout(pButtonRow);
}

QString TAboutBoxForm::FillInIdentity(QString strHtml)
{
    // Escaped, so a version text containing markup characters shows as written.
    strHtml.replace(QStringLiteral("%PRODUCT_VERSION%"),
        TAppRegistry::GetVersionText().toHtmlEscaped(), Qt::CaseInsensitive);
    strHtml.replace(QStringLiteral("%RELEASE_DATE%"),
        ZUtilFuncs::DateToText(TAppRegistry::GetReleaseDate()).toHtmlEscaped(),
        Qt::CaseInsensitive);
    return strHtml;
}

void TAboutBoxForm::reject()
{
    // Esc and the window's close button end the dialog like Close.
    done(ModalResult::Cancel);
}
