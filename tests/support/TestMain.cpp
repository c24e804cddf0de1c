#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include <alsa/asoundlib.h>

namespace {

// Gives every test its own empty home, config, data, state and cache folders and the ALSA
// configuration of the machine, whatever an earlier test of the same process did. QSettings and
// ALSA read their locations once per process, so both are told again before each test.
class TestFolders : public ::testing::EmptyTestEventListener
{
public:
    TestFolders()
    {
        if (const char *pszPath = std::getenv("ALSA_CONFIG_PATH"))
            m_strAlsaConfigPath = pszPath;
    }

    void OnTestStart(const ::testing::TestInfo &) override { Prepare(); }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        snd_config_update_free_global();
        m_pHome.reset();
    }

    void Prepare()
    {
        m_pHome = std::make_unique<QTemporaryDir>();
        const QString strHome = m_pHome->path();
        ::setenv("HOME", QFile::encodeName(strHome).constData(), 1);
        for (const char *pszVariable :
            { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" }) {
            const QString strFolder = QDir(strHome).filePath(QString::fromLatin1(pszVariable));
            QDir().mkpath(strFolder);
            ::setenv(pszVariable, QFile::encodeName(strFolder).constData(), 1);
        }
        const QString strConfig = QDir(strHome).filePath(QStringLiteral("XDG_CONFIG_HOME"));
        // A format registered without a path of its own uses the INI format's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strConfig);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strConfig);

        if (m_strAlsaConfigPath)
            ::setenv("ALSA_CONFIG_PATH", m_strAlsaConfigPath->c_str(), 1);
        else
            ::unsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
    }

private:
    std::optional<std::string> m_strAlsaConfigPath;
    std::unique_ptr<QTemporaryDir> m_pHome;
};

} // namespace

int main(int argc, char *argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto *pFolders = new TestFolders;
    // Set once before the application object exists, which reads some of them.
    pFolders->Prepare();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The listener list owns and deletes it.
    ::testing::UnitTest::GetInstance()->listeners().Append(pFolders);
    return RUN_ALL_TESTS();
}
