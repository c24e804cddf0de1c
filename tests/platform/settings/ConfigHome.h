#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <csignal>

#include <sys/resource.h>

// Helpers for tests of the settings stores in the config folder that the test main set up.
namespace ConfigHome {

inline QString Path(const QString &strRelative = QString())
{
    const QString strHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    return strRelative.isEmpty() ? strHome : strHome + QLatin1Char('/') + strRelative;
}

// Removes a file or folder of the config folder, so each test starts without that store.
inline void Remove(const QString &strRelative)
{
    const QString strPath = Path(strRelative);
    if (QFileInfo(strPath).isDir())
        QDir(strPath).removeRecursively();
    else
        QFile::remove(strPath);
}

// Puts a plain file where a store's folder belongs, so that nothing can be written there
// (even by root).
inline void Block(const QString &strRelative)
{
    Remove(strRelative);
    QFile file(Path(strRelative));
    file.open(QIODevice::WriteOnly);
}

inline QByteArray ReadFile(const QString &strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// While it lives, files of this process cannot grow beyond nBytes: a stand-in for a full disk
// that holds for root too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_pPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = nBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_pPreviousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous {};
    void (*m_pPreviousHandler)(int) = nullptr;
};

} // namespace ConfigHome
