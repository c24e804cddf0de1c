/*
 * Builds the message-box window: a text panel on top and a fixed-height bottom panel holding a
 * right-aligned button row. Subclasses fill the row through AddButton, and each button ends the
 * dialog with its own result. Rejecting ends it with Cancel. The fixed-size layout sizes the
 * window to its contents, so hiding a button narrows it. showEvent calls FormShow, which plays the
 * sound only on the first show because m_bSoundPlayed is set then.
 */
#include "engine/base/TMessageBoxForm.h"

#include "engine/base/FormFace.h"
#include "engine/base/ModalResults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int s_nTextBorder = 12;
constexpr int s_nBottomHeight = 35;
constexpr int s_nButtonBorder = 5;
constexpr int s_nButtonSpacer = 5;
constexpr QSize s_buttonSize(60, 25);
const QColor s_buttonFace(219, 216, 209);
const QColor s_buttonShadow(133, 146, 181);
const QColor s_buttonLight(132, 146, 181);

// A trailing line break ends the last line and adds no empty one.
QString LinesToHtml(const QString &strText)
{
    // Static, so the pattern is built once. "\r\n" comes before "\r" in the alternation, so a
    // Windows line break counts as one break and not two.
    static const QRegularExpression s_lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList vLines = strText.split(s_lineBreak);
    // Example: "a\nb\n" splits into "a", "b", "" and gives "a<br>b". "\n" alone gives "", and so
    // does an empty text, whose single empty line is kept.
    if (vLines.size() > 1 && vLines.back().isEmpty())
        vLines.removeLast();
    return vLines.join(QStringLiteral("<br>"));
}

} // namespace

TMessageBoxForm::TMessageBoxForm(
    QWidget *pOwner, const QString &strHtml, const QString &strCaption, SystemSoundId sound)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sound(sound)
{
    setWindowTitle(strCaption);
    FormFace::ApplyFormFace(this);

    auto *pPanelText = new QWidget(this);
    pPanelText->setObjectName(QStringLiteral("panelText"));
    auto *pTextLayout = new QVBoxLayout(pPanelText);
    pTextLayout->setContentsMargins(s_nTextBorder, s_nTextBorder, s_nTextBorder, s_nTextBorder);
    m_pHtmlStaticText = new QLabel(pPanelText);
    m_pHtmlStaticText->setObjectName(QStringLiteral("HTMLStaticText"));
    m_pHtmlStaticText->setTextFormat(Qt::RichText);
    m_pHtmlStaticText->setText(LinesToHtml(strHtml));
    pTextLayout->addWidget(m_pHtmlStaticText, 0, Qt::AlignLeft | Qt::AlignTop);

    auto *pPanelBottom = new QWidget(this);
    pPanelBottom->setObjectName(QStringLiteral("panelBottom"));
    pPanelBottom->setFixedHeight(s_nBottomHeight);
    auto *pBottomLayout = new QHBoxLayout(pPanelBottom);
    pBottomLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free width, pushing the button row against the right edge.
    pBottomLayout->addStretch();
    auto *pPanelButtons = new QWidget(pPanelBottom);
    pPanelButtons->setObjectName(QStringLiteral("panelButtons"));
    m_pButtonRow = new QHBoxLayout(pPanelButtons);
    m_pButtonRow->setContentsMargins(
        s_nButtonBorder, s_nButtonBorder, s_nButtonBorder, s_nButtonBorder);
    // Gaps come only from explicit spacers: one before the first button here, and one after each
    // button in AddButton.
    m_pButtonRow->setSpacing(0);
    m_pButtonRow->addSpacing(s_nButtonSpacer);
    pBottomLayout->addWidget(pPanelButtons);

    // The fixed size constraint makes the box follow its text and its visible buttons.
    auto *pFormLayout = new QVBoxLayout(this);
    pFormLayout->setContentsMargins(0, 0, 0, 0);
    pFormLayout->setSpacing(0);
    pFormLayout->setSizeConstraint(QLayout::SetFixedSize);
    pFormLayout->addWidget(pPanelText, 0, Qt::AlignLeft | Qt::AlignTop);
    pFormLayout->addWidget(pPanelBottom);
}

void TMessageBoxForm::reject()
{
    // Esc and closing the window arrive here, so they give Cancel (2) whichever buttons are shown.
    done(ModalResult::Cancel);
}

QPushButton *TMessageBoxForm::AddButton(
    const QString &strCaption, int nModalResult, const QString &strName)
{
    // Parented to the row's panel, so the button is deleted with the form.
    auto *pButton = new QPushButton(strCaption, m_pButtonRow->parentWidget());
    pButton->setObjectName(strName);
    pButton->setFixedSize(s_buttonSize);
    QPalette buttonPalette = pButton->palette();
    buttonPalette.setColor(QPalette::Button, s_buttonFace);
    buttonPalette.setColor(QPalette::Light, s_buttonLight);
    buttonPalette.setColor(QPalette::Dark, s_buttonShadow);
    buttonPalette.setColor(QPalette::Shadow, s_buttonShadow);
    pButton->setPalette(buttonPalette);
    // The result is captured by value; the connection goes away when the button or the form is
    // destroyed.
    connect(pButton, &QPushButton::clicked, this, [this, nModalResult] { done(nModalResult); });
    m_pButtonRow->addWidget(pButton);
    m_pButtonRow->addSpacing(s_nButtonSpacer);
    return pButton;
}

void TMessageBoxForm::showEvent(QShowEvent *pEvent)
{
    // The base handling runs first, then the sound.
    QDialog::showEvent(pEvent);
    FormShow();
}

void TMessageBoxForm::FormShow()
{
    // A box that is hidden and shown again stays silent.
    if (m_bSoundPlayed)
        return;
    m_bSoundPlayed = true;
    SystemSound::Play(m_sound);
}
