/*
 * Turns a Request into a modal Qt file dialog, or hands the Request to the hook in s_hook when one
 * is set. NameFilters converts the pipe-separated filter string into Qt's entries, so that
 * nFilterIndex, counted from 1, can pick one of them.
 */
#include "engine/base/TFileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include <utility>

namespace {

TFileDialog::Hook s_hook;

} // namespace

TFileDialog::Hook TFileDialog::SetHook(Hook hook)
{
    return std::exchange(s_hook, std::move(hook));
}

QStringList TFileDialog::NameFilters(const QString &strFilter)
{
    const QStringList vParts = strFilter.split(QLatin1Char('|'));
    // A filter without "|" becomes one entry of bare patterns: "*.wav;*.mp3" gives "*.wav *.mp3".
    if (vParts.size() == 1)
        return { vParts.front().split(QLatin1Char(';')).join(QLatin1Char(' ')) };
    QStringList vFilters;
    // Walks description and pattern pairs; a trailing description without patterns is dropped, so
    // "A|*.a|B" gives only "A (*.a)".
    for (qsizetype i = 0; i + 1 < vParts.size(); i += 2) {
        const QString strPatterns = vParts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        // Qt takes the patterns from the last parentheses of the entry.
        vFilters.append(vParts[i] + QStringLiteral(" (") + strPatterns + QLatin1Char(')'));
    }
    return vFilters;
}

std::optional<QString> TFileDialog::Execute(const Request &request)
{
    if (s_hook)
        return s_hook(request);
    QFileDialog dialog(request.pOwner, request.strTitle, request.strInitialDir);
    const bool bSave = request.kind == Kind::Save;
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList vFilters = NameFilters(request.strFilter);
    dialog.setNameFilters(vFilters);
    // An index outside 1..count leaves Qt's own first filter selected.
    if (request.nFilterIndex >= 1 && request.nFilterIndex <= vFilters.size())
        dialog.selectNameFilter(vFilters[request.nFilterIndex - 1]);
    dialog.setDefaultSuffix(request.strDefaultExt);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.bOverwritePrompt);
    if (!request.strFileName.isEmpty())
        dialog.selectFile(request.strFileName);
    // Cancel, or an accepted dialog with no selected file, gives nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}
