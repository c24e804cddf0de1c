#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class Player;
class QAction;
class QSlider;
class QToolBar;
class ZWaver;

// The small window in which the main window plays one track: it starts playing at once and
// offers Play (Enter), Pause (Space), Stop (Ctrl+Enter), a volume slider that follows the output
// volume and a position slider that seeks when released. Esc and the window's close end it with
// 2; playback stops when it is destroyed. Its volume slider's position is kept in the
// "TrackPlayerSettings" section. User-interface thread only.
class TTrackPlayer : public QDialog
{
    Q_OBJECT

public:
    // Plays on the system's sound output; an empty path opens and plays nothing.
    TTrackPlayer(QWidget *pOwner, const QString &strPath);
    // Plays on player, which must outlive the window.
    TTrackPlayer(QWidget *pOwner, const QString &strPath, Player &player);
    ~TTrackPlayer() override;

    [[nodiscard]] const QString &FileName() const { return m_strFileName; }

    void UpdateActions();
    void actPlayExecute();
    void actPauseExecute();
    void actStopExecute();
    void ZWaverMode();
    void ZWaverPosition();
    void ZWaverVolume();
    void ZWaverError(quint32 dwError, const QString &strErrorMsg);
    void slideVolumeChange();
    void slidePositionMouseDown();
    void slidePositionMouseUp();
    void reject() override;

    [[nodiscard]] ZWaver *Waver() const { return m_pZWaver; }
    [[nodiscard]] QToolBar *TBXToolbar() const { return m_pTBXToolbar; }
    [[nodiscard]] QSlider *slideVolume() const { return m_pSlideVolume; }
    [[nodiscard]] QSlider *slidePosition() const { return m_pSlidePosition; }
    [[nodiscard]] QAction *actPlay() const { return m_pActPlay; }
    [[nodiscard]] QAction *actPause() const { return m_pActPause; }
    [[nodiscard]] QAction *actStop() const { return m_pActStop; }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void CreateControls();
    void RestoreSettings();
    void SaveSettings() const;

    QString m_strFileName;
    bool m_bWasPlaying = false;
    ZWaver *m_pZWaver = nullptr;
    QToolBar *m_pTBXToolbar = nullptr;
    QSlider *m_pSlideVolume = nullptr;
    QSlider *m_pSlidePosition = nullptr;
    QAction *m_pActPlay = nullptr;
    QAction *m_pActPause = nullptr;
    QAction *m_pActStop = nullptr;
};
