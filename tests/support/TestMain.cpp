#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <alsa/asoundlib.h>

namespace {

// The variables a test may point elsewhere; each test starts with the machine's values.
constexpr const char *s_pszRestored[] = { "ALSA_CONFIG_PATH", "TMPDIR" };

// Gives every test its own empty home, config, data, state and cache folders and the ALSA
// configuration and temporary folder of the machine, whatever an earlier test of the same
// process did. QSettings and ALSA read their locations once per process, so both are told again
// before each test. The process gets a runtime folder of its own.
class TestFolders : public ::testing::EmptyTestEventListener
{
public:
    TestFolders()
    {
        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()).constData(), 1);
        for (const char *pszVariable : s_pszRestored) {
            const char *pszValue = std::getenv(pszVariable);
            m_vMachineValues.push_back(
                pszValue ? std::optional<std::string>(pszValue) : std::nullopt);
        }
    }

    void OnTestStart(const ::testing::TestInfo &) override { Prepare(); }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        snd_config_update_free_global();
        m_pHome.reset();
    }

    void Prepare()
    {
        for (std::size_t n = 0; n < m_vMachineValues.size(); ++n) {
            if (m_vMachineValues[n])
                ::setenv(s_pszRestored[n], m_vMachineValues[n]->c_str(), 1);
            else
                ::unsetenv(s_pszRestored[n]);
        }
        snd_config_update_free_global();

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
    }

private:
    // The process's own runtime folder: without one, the sound server's client library makes a
    // folder in the temporary folder that nothing removes. The listener list outlives the
    // application and ends at exit, so the folder goes also when a death test's child exits.
    const QTemporaryDir m_runtime;
    std::vector<std::optional<std::string>> m_vMachineValues;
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
