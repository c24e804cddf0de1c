/*
 * Builds a fixed-size dialog for editing a track name, with the name field in a toolbar row, a
 * label listing the refused characters, and OK and Cancel buttons. OKClick checks the typed name
 * against s_strForbidden. If it holds none of those characters, the name is kept in m_strNewName
 * and the dialog ends with ModalResult::Ok; otherwise a notification appears and the dialog stays
 * open. The Cancel button and reject both end with ModalResult::Cancel and leave m_strNewName as
 * it was.
 */
#include "app/TRenameTrackDlg.h"

#include "app/THelpRouter.h"
#include "engine/base/FormLook.h"
#include "engine/base/ModalResults.h"
#include "engine/base/UtilFuncsMessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Help context number that THelpRouter attaches to this dialog.
constexpr int s_nHelpContext = 900;
constexpr int s_nEditWidth = 200;

// Each character is tested on its own, so the order here does not matter; the label and the
// notification repeat this set by hand.
const QString s_strForbidden = QStringLiteral("/\\:*?\"<>|");

} // namespace

TRenameTrackDlg::TRenameTrackDlg(QWidget *pOwner, const QString &strCurrentName)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("RenameTrackDlg"));
    setWindowTitle(QStringLiteral("Rename Track"));
    FormLook::ApplyFormLook(this);
    THelpRouter::SetHelpContext(this, s_nHelpContext);

    auto *pToolbar = new QToolBar(this);
    pToolbar->addWidget(new QLabel(QStringLiteral("Track Name: "), pToolbar));
    m_pEditTrackName = new QLineEdit(strCurrentName, pToolbar);
    m_pEditTrackName->setObjectName(QStringLiteral("editTrackName"));
    m_pEditTrackName->setFixedWidth(s_nEditWidth);
    pToolbar->addWidget(m_pEditTrackName);

    m_pLabel1 =
        new QLabel(QStringLiteral("Do not use the following characters / \\ : * ? \" < > |"), this);
    m_pLabel1->setObjectName(QStringLiteral("Label1"));
    // Plain text keeps the < and > in this warning from being taken for markup.
    m_pLabel1->setTextFormat(Qt::PlainText);

    m_pOK = FormLook::NewButton(this, QStringLiteral("OK"), QStringLiteral("OK"));
    // Being the default button lets Enter in the name field run OKClick.
    m_pOK->setDefault(true);
    connect(m_pOK, &QPushButton::clicked, this, &TRenameTrackDlg::OKClick);
    m_pCancel = FormLook::NewButton(this, QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(ModalResult::Cancel); });

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(pToolbar);
    pLayout->addWidget(m_pLabel1);
    pLayout->addLayout(FormLook::ButtonRow({ m_pOK, m_pCancel }));
}

void TRenameTrackDlg::OKClick()
{
    const QString strName = m_pEditTrackName->text();
    // An empty name holds no forbidden character, so it is accepted.
    const bool bForbidden = std::any_of(strName.cbegin(), strName.cend(),
        [](QChar character) { return s_strForbidden.contains(character); });
    if (!bForbidden) {
        m_strNewName = strName;
        done(ModalResult::Ok);
        return;
    }
    // The box renders HTML, in which a bare "<" or ">" would vanish.
    UtilFuncs::ShowNotification(this,
        QStringLiteral("The new track name must not contain any of the following "
                       "characters:<br><br>/ \\ : * ? \" &lt; &gt; |"),
        QStringLiteral("Notification"));
}

// Esc and the window's close button come here, so they end with the same ModalResult::Cancel as
// the Cancel button, not QDialog's own rejected code.
void TRenameTrackDlg::reject()
{
    done(ModalResult::Cancel);
}
