#pragma once

#include "engine/tasks/TTaskDoer.h"
#include "engine/wave/TSoundDigest.h"
#include "engine/wave/TTaskGetDigest.h"
#include "platform/ui/AppMessage.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class Player;
class QShowEvent;
class ZWaver;

// The document core of a waveform editor frame: the sound being edited as a history of
// temporary track-format WAV files (the undo history), the document's path and changed flag,
// loading, saving, the save prompt, the Open command and the clipboard sound shared by every
// editor and by later runs. It also holds the frame's view, cursor and selection fields, which
// the view and the commands share under the same names. The visual frame derives from it.
//
// Every history entry is a file one of the document's chains made; the document deletes it.
// The digest task runs on the document's own engine, which posts to this widget's handle.
// User-interface thread only.
class TTrackEditDocument : public QWidget
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TTrackEditDocument *pSender)>;

    // strInitialFile is loaded when the widget is first shown. pPlayer is where the document's
    // player plays (it must outlive the document); null means the system's sound output.
    TTrackEditDocument(QWidget *pOwner, const QString &strInitialFile, Player *pPlayer = nullptr);
    ~TTrackEditDocument() override;

    TTrackEditDocument(const TTrackEditDocument &) = delete;
    TTrackEditDocument &operator=(const TTrackEditDocument &) = delete;

    // "Untitled" for a document without a path.
    [[nodiscard]] QString GetFilePath() const;
    [[nodiscard]] bool GetSomeChange() const { return FSomeChange; }
    // Called after every load and every new history entry.
    void SetOnChange(TNotifyEvent onChange) { FOnChange = std::move(onChange); }
    // Empty when there is no current sound.
    [[nodiscard]] QString GetCurrentSoundFile() const;
    // The handle the document's digest engine posts to.
    [[nodiscard]] WindowHandle GetHandle() const { return m_registration.handle(); }
    [[nodiscard]] ZWaver &GetWaver() const { return *m_pWaver; }

    // Makes a file that a chain has just made the current sound, dropping the redo tail and the
    // oldest entries beyond the undo limit (their files are deleted).
    void PushUndo(const QString &strNewSoundFile);
    // Deletes the files of the entries from nFromIndex on and removes them; the index is left to
    // the caller.
    void TruncateUndo(std::int32_t nFromIndex);

    // A fresh document from the file (imported by its extension); an empty path, or one that
    // names no file, gives an empty untitled document. Requests no digest.
    void LoadFile(const QString &strPath);
    // Saves the current sound onto the document's path. A document without a path, or one
    // opened from a file that is not a WAV file, is saved through SaveFileAs instead.
    void SaveFile(bool bReload);
    // Asks for a target and saves there. bReload: load the saved file as the new document;
    // otherwise the document is emptied (the window is closing).
    void SaveFileAs(bool bReload);
    // The save prompt before the window closes; true when it may close.
    [[nodiscard]] bool CanClose();
    // The close CanClose agreed to did not happen: a document it saved and emptied shows the
    // saved file again, with the view, cursor and selection it had.
    void CloseCancelled();
    // The save prompt before the document is replaced (Open, New); true to go on.
    [[nodiscard]] bool SavePrompt(bool bReload);
    void actOpenClick();

    // The clipboard sound, one file for every editor. A stored path is used only when it names
    // a regular file of this user made in the temporary folder as "fvw_…"; any other stored
    // value reads as no clipboard, and is never read or deleted.
    [[nodiscard]] static QString GetClipboardFile();
    [[nodiscard]] static bool CanPaste();
    // Stores the path (a file a Cut or Copy chain has just made) and deletes the previous
    // clipboard file.
    static void SetClipboardFile(const QString &strPath);

    // The main form's window, told of every successful save; 0 (the start) tells nobody.
    static void SetMainFormWindow(WindowHandle hWindow);
    [[nodiscard]] static WindowHandle GetMainFormWindow();

    // Makes the player and the digest follow the current sound and the view.
    virtual void GetDigests();

protected:
    // The view's parts. The document alone has no display: its width is the widget's.
    [[nodiscard]] virtual std::uint32_t GetDisplayWidth() const;
    virtual void SetZoomBarRange(double dMin, double dMax, double dStart, double dFinish);
    virtual void RepaintDisplays();
    // A progress message of the digest engine; the view takes the columns here.
    virtual void OnTaskProgress(WParam nTaskId);

    void OnTaskDoerDone(WParam nDoerId);
    void CMShowingChanged();
    void customEvent(QEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;

    TSoundDigest::t_vecDigest m_vDigest;
    TTaskGetDigestPtr m_pDigestTask;
    TTTaskDoerPtr m_pDigestDoer;
    bool FSomeChange = false;
    TNotifyEvent FOnChange;
    QString m_strInitialFile;
    QString m_strFilePath;
    std::unique_ptr<QStringList> m_pUndoList;
    std::int32_t m_nUndoIndex = -1;
    std::int64_t m_nFrameCount = 0;
    std::int64_t m_nViewFirst = 0;
    std::int64_t m_nViewLast = -1;
    std::int64_t m_nCursor = 0;
    std::int64_t m_nSeekPos = -1;
    std::int64_t m_nSelFirst = 0;
    std::int64_t m_nSelLast = 0;
    bool m_bResetZoom = true;
    bool m_bCombined = true;
    bool m_bMenuCapture = false;

private:
    enum class TImport
    {
        ByExtension,
        Wav,
    };

    // View, cursor, selection and frame count, kept across a reload of the same sound.
    struct TKeptView
    {
        std::int64_t nFrameCount = 0;
        std::int64_t nViewFirst = 0;
        std::int64_t nViewLast = -1;
        std::int64_t nCursor = 0;
        std::int64_t nSelFirst = 0;
        std::int64_t nSelLast = 0;
    };

    void LoadFileAs(const QString &strPath, TImport import);
    // No sound: no columns, frame count, view, selection and cursor 0, the zoom bar at 0..1.
    void EmptyView();
    void SaveChain(const QString &strTarget, bool bReload);
    [[nodiscard]] TKeptView KeptView() const;
    // Loads the saved WAV file (empty: empties the document) and asks for its overview with the
    // kept view.
    void ReloadSaved(const QString &strPath, const TKeptView &view);
    void CallOnChange();

    AppWindowRegistration m_registration;
    std::unique_ptr<ZWaver> m_pWaver;
    // Where CanClose saved the document before emptying it, and the view it had then.
    QString m_strClosingSave;
    TKeptView m_closingView;

    static inline WindowHandle s_hMainFormWindow = 0;
};
