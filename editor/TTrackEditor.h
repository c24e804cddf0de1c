#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class Player;
class TTrackEditDocument;
class TTrackEditFrame;

// The track editor window: a top-level window of its own (its own task-bar entry, not kept
// above the main window) holding one TTrackEditFrame. Its caption follows the frame's document,
// it asks the frame before it closes and frees itself once closed. It is destroyed with its
// owner, without being the owner's child window. User-interface thread only.
class TTrackEditor : public QWidget
{
    Q_OBJECT

public:
    // strPath is imported when the window is first shown; empty gives an untitled document.
    // pPlayer as for TTrackEditDocument.
    TTrackEditor(QWidget *pOwner, const QString &strPath, Player *pPlayer = nullptr);
    ~TTrackEditor() override;

    [[nodiscard]] TTrackEditFrame *Frame() const { return m_pFrame; }

    // Restores and raises the window, then the frame's save prompt; true when it may close.
    [[nodiscard]] bool FormCloseQuery();
    // The close FormCloseQuery agreed to was cancelled by another window: the frame shows again
    // what it saved for closing.
    void CloseCancelled();

    // A new editor on strPath with pOwner as owner, shown at once; the window the main form
    // registered is told of it (so that it asks the editor before it closes).
    static TTrackEditor *Open(QWidget *pOwner, const QString &strPath);

    // The application's main form, owner of editors opened from an editor, and what it wants
    // to do with every editor opened.
    using TOpenedHook = std::function<void(TTrackEditor &editor)>;
    static void SetMainForm(QWidget *pMainForm, TOpenedHook fnOpened);
    [[nodiscard]] static QWidget *MainForm();

protected:
    void closeEvent(QCloseEvent *pEvent) override;
    bool event(QEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void OnChange(TTrackEditDocument *pSender);
    // After the modal windows that opened over the active editor (a chain's progress, an
    // effect's dialog, a box) the editor is active again and the waveform has the keys.
    void ReturnFocus();

    TTrackEditFrame *m_pFrame = nullptr;
    bool m_bReturnFocus = false;

    static inline QPointer<QWidget> s_pMainForm;
    static inline TOpenedHook s_fnOpened;
};
