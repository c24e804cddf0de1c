/*
 * Tests the folder helpers. The documents folder comes from the desktop's user-dirs file under
 * XDG_CONFIG_HOME, so each test writes that file through DocumentsFolder, which deletes it again
 * when it goes out of scope. A folder named there that does not exist falls back to the home path.
 * GetLongFileName returns any path unchanged, including relative and empty ones.
 */
#include "engine/base/UtilFuncsFolders.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Points the desktop's documents folder at strFolder through the user-dirs file.
class DocumentsFolder
{
public:
    explicit DocumentsFolder(const QString &strFolder)
        : m_strFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"))
    {
        QFile file(m_strFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(strFolder) + "\"\n");
    }
    ~DocumentsFolder() { QFile::remove(m_strFile); }

private:
    QString m_strFile;
};

TEST(UtilFuncsFolders, DocumentsFolderIsTheDesktopsWhenItExists)
{
    TempDir dir;
    const QString strDocuments = QString::fromStdString(dir.file("Docs"));
    ASSERT_TRUE(QDir().mkpath(strDocuments));
    DocumentsFolder documents(strDocuments);
    EXPECT_EQ(UtilFuncs::GetMyDocumentsFolder(), strDocuments);
}

TEST(UtilFuncsFolders, DocumentsFolderFallsBackToHomeWhenMissing)
{
    TempDir dir;
    // The folder named in the file is never created, so the lookup has to fall back.
    DocumentsFolder documents(QString::fromStdString(dir.file("Missing")));
    EXPECT_EQ(UtilFuncs::GetMyDocumentsFolder(), QDir::homePath());
}

TEST(UtilFuncsFolders, LongFileNameIsThePathItself)
{
    for (const char *pszPath : { "/no/such/file.mp3", "/tmp", "relative/name.ogg", "" })
        EXPECT_EQ(
            UtilFuncs::GetLongFileName(QString::fromUtf8(pszPath)), QString::fromUtf8(pszPath));
}

} // namespace
