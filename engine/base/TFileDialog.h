#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The editor's Open and Save dialogs. Execute shows a modal file dialog and returns the chosen
// path, or nothing when the user cancels. User-interface thread only.
class TFileDialog
{
public:
    enum class Kind
    {
        Open, // an existing file
        Save, // any name; asks before replacing a file when bOverwritePrompt is set
    };

    struct Request
    {
        Kind kind = Kind::Open;
        QString strTitle;
        // Pairs of description and patterns, all separated by "|", the patterns of one pair by
        // ";": "Wav Files (*.wav)|*.wav|All Files (*.*)|*.*". A filter without "|" is one pattern
        // list.
        QString strFilter;
        QString strDefaultExt; // without the dot; added to a name typed without an extension
        int nFilterIndex = 1; // the filter chosen at first, counted from 1
        QString strFileName;
        QString strInitialDir;
        bool bOverwritePrompt = false;
        QWidget *pOwner = nullptr;
    };

    [[nodiscard]] static std::optional<QString> Execute(const Request &request);

    // While a hook is set, Execute calls it instead of showing a dialog and returns what it
    // returns; tests choose files this way. An empty hook shows the dialogs again. Returns the
    // hook that was set before.
    using Hook = std::function<std::optional<QString>(const Request &)>;
    static Hook SetHook(Hook hook);

    // The filter in the form Qt's file dialogs take: "Wav Files (*.wav)", one entry a pair.
    [[nodiscard]] static QStringList NameFilters(const QString &strFilter);
};
