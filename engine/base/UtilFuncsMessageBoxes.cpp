/*
 * Shows the confirm and notification boxes modally and returns the result of the pressed button.
 * When a hook is set in s_messageBoxHook, it instead passes the hook a description of the box and
 * returns what the hook returns. AskYesNoCancel and AskYesNo share AskConfirm and differ only in
 * whether Cancel is visible. Each real box runs through ShowModal, which owns it for the duration
 * of exec().
 */
#include "engine/base/UtilFuncsMessageBoxes.h"

#include "engine/base/ModalResults.h"
#include "engine/base/TConfirmDlg.h"
#include "engine/base/TNotifyDlg.h"

#include <QPointer>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

UtilFuncs::MessageBoxHook s_messageBoxHook;

// The owner may delete the box (its child) while it runs; the box is then no longer ours.
int ShowModal(std::unique_ptr<TMessageBoxForm> pBox)
{
    // The QPointer becomes null if the box is destroyed during exec().
    const QPointer<TMessageBoxForm> pAlive(pBox.get());
    const int nResult = pBox->exec();
    if (!pAlive) {
        // Releasing keeps unique_ptr from deleting the already deleted box; such a run counts as
        // Cancel.
        static_cast<void>(pBox.release());
        return ModalResult::Cancel;
    }
    return nResult;
}

int AskConfirm(QWidget *pOwner, const QString &strHtml, const QString &strCaption, bool bCancel)
{
    if (s_messageBoxHook) {
        // The list mirrors the visible buttons of the real box, left to right.
        QList<int> vButtons { ModalResult::Yes, ModalResult::No };
        if (bCancel)
            vButtons.append(ModalResult::Cancel);
        return s_messageBoxHook(
            { UtilFuncs::MessageBoxKind::Confirm, strCaption, strHtml, vButtons, pOwner });
    }
    auto pBox = std::make_unique<TConfirmDlg>(pOwner, strHtml, strCaption);
    // A hidden button leaves the fixed-size layout, so the box narrows to Yes and No.
    pBox->btnCancel()->setVisible(bCancel);
    return ShowModal(std::move(pBox));
}

} // namespace

namespace UtilFuncs {

int AskYesNoCancel(QWidget *pOwner, const QString &strHtml, const QString &strCaption)
{
    return AskConfirm(pOwner, strHtml, strCaption, true);
}

int AskYesNo(QWidget *pOwner, const QString &strHtml, const QString &strCaption)
{
    return AskConfirm(pOwner, strHtml, strCaption, false);
}

int ShowNotification(QWidget *pOwner, const QString &strHtml, const QString &strCaption)
{
    if (s_messageBoxHook)
        return s_messageBoxHook(
            { MessageBoxKind::Notification, strCaption, strHtml, { ModalResult::Ok }, pOwner });
    auto pBox = std::make_unique<TNotifyDlg>(pOwner, strHtml, strCaption);
    // The notification box always shows OK alone, so its only button result is 1.
    pBox->btnCancel()->hide();
    return ShowModal(std::move(pBox));
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(s_messageBoxHook, std::move(hook));
}

} // namespace UtilFuncs
