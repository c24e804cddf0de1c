/*
 * A modal dialog for three settings: the track folder, the automatic level target and the editor's
 * undo limit. The caller's values are kept in members, copied into the controls by FormShow on the
 * first showEvent, and copied back by FormClose inside done, whatever the result. The caller
 * therefore sets values before exec and reads them afterwards, deciding by the returned result
 * whether to use them. The "..." button first creates a typed folder that is missing, then opens
 * the folder picker on it.
 */
#include "app/TOptionsDlg.h"

#include "app/THelpRouter.h"
#include "engine/base/FormLook.h"
#include "engine/base/ModalResults.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int s_nHelpContext = 350;
constexpr int s_nDirectoryEditWidth = 300;

QSpinBox *ReadOnlySpin(QWidget *pOwner, const QString &strName, int nMinimum, int nMaximum)
{
    auto *pSpin = new QSpinBox(pOwner);
    pSpin->setObjectName(strName);
    pSpin->setRange(nMinimum, nMaximum);
    // The arrows change the value; the text cannot be typed into.
    pSpin->findChild<QLineEdit *>()->setReadOnly(true);
    return pSpin;
}

} // namespace

// CustomizeWindowHint removes the default title bar buttons, and the hints that follow put back
// only the title, the system menu and the close button.
TOptionsDlg::TOptionsDlg(QWidget *pOwner)
    : QDialog(pOwner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("OptionsDlg"));
    setWindowTitle(QStringLiteral("Options"));
    FormLook::ApplyFormLook(this);
    THelpRouter::SetHelpContext(this, s_nHelpContext);

    auto *pTrackGroup = new QGroupBox(QStringLiteral("Set Track Directory"), this);
    auto *pTrackLayout = new QHBoxLayout(pTrackGroup);
    m_pDirectoryEdit = new QLineEdit(pTrackGroup);
    m_pDirectoryEdit->setObjectName(QStringLiteral("DirectoryEdit"));
    m_pDirectoryEdit->setMinimumWidth(s_nDirectoryEditWidth);
    m_pDirectoryButton = new QToolButton(pTrackGroup);
    m_pDirectoryButton->setText(QStringLiteral("..."));
    m_pDirectoryButton->setToolTip(QStringLiteral("Select Directory"));
    connect(m_pDirectoryButton, &QToolButton::clicked, this, &TOptionsDlg::BrowseForDirectory);
    pTrackLayout->addWidget(m_pDirectoryEdit);
    pTrackLayout->addWidget(m_pDirectoryButton);

    auto *pTargetGroup = new QGroupBox(QStringLiteral("Auto Reduce Level Target"), this);
    auto *pTargetLayout = new QHBoxLayout(pTargetGroup);
    m_pSpinTargetPercent = ReadOnlySpin(pTargetGroup, QStringLiteral("spinTargetPercent"), 1, 100);
    m_pSpinTargetPercent->setSuffix(QStringLiteral("%"));
    pTargetLayout->addWidget(m_pSpinTargetPercent);
    pTargetLayout->addWidget(new QLabel(QStringLiteral(" of dynamic range"), pTargetGroup));
    pTargetLayout->addStretch();

    auto *pEditorGroup = new QGroupBox(QStringLiteral("Track Editor Options"), this);
    auto *pEditorLayout = new QHBoxLayout(pEditorGroup);
    pEditorLayout->addWidget(new QLabel(QStringLiteral("Undo Limit"), pEditorGroup));
    m_pSpinUndoLimit = ReadOnlySpin(pEditorGroup, QStringLiteral("spinUndoLimit"), 1, 25);
    pEditorLayout->addWidget(m_pSpinUndoLimit);
    pEditorLayout->addStretch();

    m_pOK = FormLook::NewButton(this, QStringLiteral("OK"), QStringLiteral("OK"));
    m_pOK->setDefault(true);
    // Both buttons end the dialog through the overridden done, so FormClose runs for them as well.
    connect(m_pOK, &QPushButton::clicked, this, [this] { done(ModalResult::Ok); });
    m_pCancel = FormLook::NewButton(this, QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(ModalResult::Cancel); });

    auto *pLayout = new QVBoxLayout(this);
    // The dialog takes the size of its layout and cannot be resized.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(pTrackGroup);
    pLayout->addWidget(pTargetGroup);
    pLayout->addWidget(pEditorGroup);
    pLayout->addLayout(FormLook::ButtonRow({ m_pOK, m_pCancel }));
}

void TOptionsDlg::DirectoryEditShowDirectoryDialog()
{
    const QString strFolder = m_pDirectoryEdit->text();
    // Only one level is made, and a failed mkdir is ignored, so the picker then opens wherever the
    // platform falls back to.
    if (!strFolder.isEmpty() && !QFileInfo(strFolder).isDir())
        (void)QDir().mkdir(strFolder);
}

void TOptionsDlg::done(int nResult)
{
    // The controls are copied back for Cancel too; only the result passed on tells the caller
    // whether to keep them.
    FormClose();
    QDialog::done(nResult);
}

void TOptionsDlg::reject()
{
    // Esc and the window's close both come here, and are routed through done so that FormClose
    // runs as it does for the buttons.
    done(ModalResult::Cancel);
}

void TOptionsDlg::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    FormShow();
}

void TOptionsDlg::FormShow()
{
    // Only the first showing fills the controls, so a dialog hidden and shown again keeps the
    // user's edits.
    if (m_bShown)
        return;
    m_bShown = true;
    m_pDirectoryEdit->setText(m_strTrackDir);
    m_pSpinTargetPercent->setValue(m_nTargetPercent);
    m_pSpinUndoLimit->setValue(m_nUndoLimit);
}

void TOptionsDlg::FormClose()
{
    m_strTrackDir = m_pDirectoryEdit->text();
    m_nTargetPercent = m_pSpinTargetPercent->value();
    m_nUndoLimit = m_pSpinUndoLimit->value();
}

void TOptionsDlg::BrowseForDirectory()
{
    DirectoryEditShowDirectoryDialog();
    // A cancelled picker returns an empty string, and the typed text is then kept.
    const QString strChosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select Directory"), m_pDirectoryEdit->text());
    if (!strChosen.isEmpty())
        m_pDirectoryEdit->setText(strChosen);
}
