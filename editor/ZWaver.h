#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

class Player;
class PlayerDevice;

// Plays one WAV file, all positions in frames, on a device alias of its own. Polls the device on
// a timer and reports changes of position, mode and volume through its signals, and device errors
// through OnError. User-interface thread only; the signals come from inside UpdateStatus, and
// OnError from the commands.
class ZWaver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 UpdateInterval READ GetUpdateInterval WRITE SetUpdateInterval)

public:
    enum TMode : uint8_t
    {
        zmNotReady = 0,
        zmPaused = 1,
        zmPlaying = 2,
        zmStopped = 3,
    };

    // Plays on the system's sound output.
    explicit ZWaver(QObject *pOwner = nullptr);
    // Plays on player, which must outlive this component.
    explicit ZWaver(Player &player, QObject *pOwner = nullptr);
    ~ZWaver() override;

    void SetWaveFile(const QString &strPath);
    void OpenDevice(const QString &strPath);
    void CloseDevice();
    // Frames nFrom to nTo, both included; nTo -1 plays to the end of the file.
    void Play(int64_t nFrom, int64_t nTo);
    void Stop();
    // Pauses while playing; resumes while paused.
    void Pause();
    [[nodiscard]] int64_t GetWavePosition() const;
    void SetWavePosition(int64_t nPosition);
    [[nodiscard]] int64_t GetWaveLength() const;
    [[nodiscard]] bool GetReadyToPlay() const;
    // Sets both channels of the output volume; nPercent is 0..100 from the users.
    void SetVolume(int32_t nPercent);
    void UpdateStatus();

    [[nodiscard]] quint32 GetUpdateInterval() const;
    void SetUpdateInterval(quint32 nMilliseconds);

    [[nodiscard]] TMode GetMode() const { return m_Mode; }
    // The output volume in percent as last read or set; 500 until first read.
    [[nodiscard]] int32_t GetVolume() const { return m_nVolume; }

signals:
    void OnMode(ZWaver *pSender);
    void OnPosition(ZWaver *pSender);
    void OnVolume(ZWaver *pSender);
    void OnError(ZWaver *pSender, quint32 dwError, const QString &strErrorMsg);

private:
    [[nodiscard]] bool IsDeviceOpen() const { return m_pDevice != nullptr; }
    void SendError(uint32_t dwError);
    void OnTimer();
    void AssertUserInterfaceThread() const;

    // Every alias any instance has tried, so that aliases are never reused within the process.
    static inline uint32_t s_nDeviceCount = 0;

    Player &m_player;
    std::unique_ptr<PlayerDevice> m_pDevice; // open exactly when m_strAlias is not empty
    std::string m_strAlias;
    QString m_strFileName; // kept when the device closes
    bool m_bPaused = false;
    int64_t m_nPlayEnd = 0;
    int64_t m_nPosition = -1;
    int64_t m_nLength = 0;
    TMode m_Mode = zmNotReady;
    int32_t m_nVolume = 500;
    QTimer m_timer { this };
};
