#pragma once

#include <QWidget>

class QLabel;
class QTimer;
class THTMLStaticText;

// The start-up window: the splash picture and the version, white, on top of every window. It
// closes and frees itself at the first tick of its 2,000 ms timer that the message loop handles,
// or sooner when a dialog (a message box) opens, which it would otherwise cover.
// Create it without an owner and do not keep it. User-interface thread only.
class TSplashScreens : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashScreens(QWidget *pOwner = nullptr);

    [[nodiscard]] QLabel *Image1() const { return m_pImage1; }
    [[nodiscard]] THTMLStaticText *staticVersion() const { return m_pStaticVersion; }
    [[nodiscard]] QTimer *Timer() const { return m_pTimer; }

    void TimerTimer();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    QLabel *m_pImage1 = nullptr;
    THTMLStaticText *m_pStaticVersion = nullptr;
    QTimer *m_pTimer = nullptr;
};
