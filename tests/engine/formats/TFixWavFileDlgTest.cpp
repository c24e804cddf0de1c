/*
 * Tests the WAV repair dialog through the widgets it exposes, checking what Repair, Cancel and
 * Browse do to files on disk and to the dialog's result code. Each test writes a file into a
 * temporary folder and puts its path straight into the label. It may switch to custom parameters
 * before clicking a button, then reads the file back. No message box is shown: SetUp installs a
 * hook that records each box's HTML text, TearDown restores the previous hook, and tests compare
 * the recorded texts with the expected messages. A repair may rewrite only the first 44 bytes,
 * keeping the length and every later byte, while a refusal leaves the file exactly as it was.
 */
#include "engine/formats/TFixWavFileDlg.h"

#include "engine/base/UtilFuncsMessageBoxes.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

using WavTestBytes::Bytes;

// Exact HTML texts the hook must record; the <br> tags are part of the compared strings, so any
// change in the dialog's wording breaks the equality checks.
const QString s_strChooseFirst =
    QStringLiteral("Select a file to repair by clicking the 'Browse For Wav File...' button.");
const QString s_strOpenFailed = QStringLiteral(
    "Error: Unable to open the file.<br>Make sure the file is not open in another application.");
const QString s_strTooLarge =
    QStringLiteral("The file is too large for a WAV header (4 GB).<br>Nothing was changed.");

// A file of nSize bytes whose first 44 lie (a header of a length that is wrong) and whose other
// bytes differ from one another.
Bytes DamagedFile(std::size_t nSize)
{
    // Starts from a header for 7 frames at 8000 Hz, mono, 8-bit, which counts far fewer bytes than
    // any test file holds; for sizes under 44 the resize cuts it, so DamagedFile(43) is a partial
    // header.
    Bytes bytes = TaskTestFiles::Header(7, 8000, 1, 8);
    bytes.resize(std::min<std::size_t>(nSize, bytes.size()));
    // Fill byte n is the low 8 bits of n*31+7, e.g. byte 44 is 1371 mod 256 = 91, so neighbouring
    // bytes differ and a shifted or overwritten byte shows up in the comparison.
    for (std::size_t n = bytes.size(); n < nSize; ++n)
        bytes.push_back(static_cast<std::uint8_t>(n * 31 + 7));
    return bytes;
}

class TFixWavFileDlgTest : public ::testing::Test
{
protected:
    // Every message box raised during a test goes to this hook instead of the screen; each must
    // carry the caption Notification, and the hook answers 1 without showing anything.
    void SetUp() override
    {
        m_previousHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &request) {
                m_vBoxes.push_back(request.strHtml);
                EXPECT_EQ(request.strCaption, QStringLiteral("Notification"));
                return 1;
            });
    }
    // Restoring the saved hook keeps this recorder, which captures this fixture, from being called
    // after the fixture is gone.
    void TearDown() override { UtilFuncs::SetMessageBoxHook(m_previousHook); }

    // Full path of a file named pszName inside this test's temporary folder.
    QString Path(const char *pszName) const { return QString::fromStdString(m_dir.file(pszName)); }

    TempDir m_dir;
    // HTML of each box in the order shown; tests compare the whole vector, so an extra or missing
    // box fails them.
    std::vector<QString> m_vBoxes;
    UtilFuncs::MessageBoxHook m_previousHook;
};

// One row of the repair table: the file size, whether custom parameters are chosen and which, and
// the header the file must start with afterwards.
struct RepairCase
{
    const char *pszName;
    std::size_t nFileSize;
    // False leaves the default choice, and the rate, channel and bits fields are then not applied.
    bool bCustom;
    const char *pszRate; // the custom rate's text
    bool bStereo;
    // Text put into the bits-per-sample combo, such as "8" or "16".
    const char *pszBits;
    // The exact 44 bytes the file must start with after the repair.
    Bytes expectedHeader;
};

class TFixWavFileDlgRepairTest : public TFixWavFileDlgTest,
                                 public ::testing::WithParamInterface<RepairCase>
{ };

TEST_P(TFixWavFileDlgRepairTest, WritesTheHeaderAndKeepsEveryOtherByte)
{
    const RepairCase &row = GetParam();
    const QString strPath = Path("damaged.wav");
    const Bytes original = DamagedFile(row.nFileSize);
    WavTestBytes::Store(strPath.toStdString(), original);

    // The path goes straight into the label, which is where Repair takes it from, so no file
    // dialog opens.
    TFixWavFileDlg dialog(nullptr);
    dialog.labelFileToFix()->setText(strPath);
    if (row.bCustom) {
        dialog.ckbCustomParams()->setChecked(true);
        dialog.WavSampleRate()->setCurrentText(QString::fromLatin1(row.pszRate));
        (row.bStereo ? dialog.ckbWavStereo() : dialog.ckbWavMono())->setChecked(true);
        dialog.WavBitsPerSample()->setCurrentText(QString::fromLatin1(row.pszBits));
    }
    // Repair runs inside click, so the file is already rewritten when the checks below run.
    dialog.Repair()->click();

    EXPECT_TRUE(m_vBoxes.empty());
    // Result 1 marks the dialog as finished by Repair; the short-file and oversized-file tests
    // show the same code after a refusal.
    EXPECT_EQ(dialog.result(), 1);
    const Bytes repaired = WavTestBytes::Contents(strPath.toStdString());
    // The length must not change: torn bytes at the end are left in place, only not counted.
    ASSERT_EQ(repaired.size(), original.size());
    EXPECT_EQ(Bytes(repaired.begin(), repaired.begin() + 44), row.expectedHeader);
    // Every byte after the header, including any torn frame, must be the original one.
    EXPECT_TRUE(std::equal(repaired.begin() + 44, repaired.end(), original.begin() + 44));
}

// The first argument of each expected header is the frame count the repair must derive:
// Mono8Bits22050 has 176447 - 44 = 176403 one-byte frames, the 16-bit stereo default turns 176444
// - 44 = 176400 bytes into 44100 four-byte frames, and 1000 sound bytes give 500 two-byte frames
// for Stereo8Bits and Mono16Bits but 250 four-byte frames for the rate rows.
INSTANTIATE_TEST_SUITE_P(Rows, TFixWavFileDlgRepairTest,
    ::testing::Values(
        RepairCase { "Defaults", 176444, false, "", true, "", TaskTestFiles::Header(44100) },
        // The 3 bytes beyond the last whole frame stay in the file uncounted.
        RepairCase {
            "DefaultsWithATornFrame", 176447, false, "", true, "", TaskTestFiles::Header(44100) },
        RepairCase { "Mono8Bits22050", 176447, true, "22050", false, "8",
            TaskTestFiles::Header(176403, 22050, 1, 8) },
        RepairCase { "Mono8Bits22050Even", 176444, true, "22050", false, "8",
            TaskTestFiles::Header(176400, 22050, 1, 8) },
        RepairCase { "Stereo8Bits", 1044, true, "11025", true, "8",
            TaskTestFiles::Header(500, 11025, 2, 8) },
        RepairCase { "Mono16Bits", 1044, true, "48000", false, "16",
            TaskTestFiles::Header(500, 48000, 1, 16) },
        RepairCase { "HeaderOnly", 44, false, "", true, "", TaskTestFiles::Header(0) },
        // A rate that is no number, or no positive one, is never written: the track rate is.
        RepairCase { "RateNotANumber", 1044, true, "fast", true, "16", TaskTestFiles::Header(250) },
        RepairCase { "RateZero", 1044, true, "0", true, "16", TaskTestFiles::Header(250) },
        RepairCase { "RateNegative", 1044, true, "-22050", true, "16", TaskTestFiles::Header(250) },
        RepairCase { "RateTypedByTheUser", 1044, true, "37800", true, "16",
            TaskTestFiles::Header(250, 37800) }),
    [](const ::testing::TestParamInfo<RepairCase> &row) { return row.param.pszName; });

// The bytes from nOffset on, at most nCount of them.
Bytes BytesAt(const QString &strPath, std::uint64_t nOffset, std::size_t nCount)
{
    std::ifstream file(strPath.toStdString(), std::ios::binary);
    file.seekg(std::streamoff(nOffset));
    Bytes bytes(nCount);
    file.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(nCount));
    // gcount is how many bytes actually arrived, so a read running past the end returns fewer than
    // nCount; asking for 16 bytes 8 before the end yields exactly 8.
    bytes.resize(std::size_t(file.gcount()));
    return bytes;
}

struct LargeCase
{
    const char *pszName;
    // Full size of the file; in the refused rows it is beyond what the 32-bit RIFF size field can
    // count.
    std::uint64_t nFileSize;
    bool bMono8Bits; // else the defaults, 16-bit stereo
    std::optional<Bytes> expectedHeader; // none: the file is refused
};

class TFixWavFileDlgLargeTest : public TFixWavFileDlgTest,
                                public ::testing::WithParamInterface<LargeCase>
{ };

// Sparse files: the zeros in the middle take no room on the disk.
TEST_P(TFixWavFileDlgLargeTest, RepairsOnlyWhatTheHeaderCanCount)
{
    const LargeCase &row = GetParam();
    const QString strPath = Path("large.wav");
    // 64 known bytes at the start and 8 marker bytes at the end bracket the zero-filled middle.
    const Bytes start = DamagedFile(64);
    const Bytes end { 0xde, 0xad, 0xbe, 0xef, 0x01, 0x02, 0x03, 0x04 };
    WavTestBytes::Store(strPath.toStdString(), start);
    // Extending to nFileSize - 8 and appending the 8 end bytes lands the file on exactly
    // nFileSize, which the ASSERT confirms before the dialog runs.
    std::filesystem::resize_file(strPath.toStdString(), row.nFileSize - end.size());
    std::ofstream(strPath.toStdString(), std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char *>(end.data()), std::streamsize(end.size()));
    ASSERT_EQ(std::filesystem::file_size(strPath.toStdString()), row.nFileSize);

    TFixWavFileDlg dialog(nullptr);
    dialog.labelFileToFix()->setText(strPath);
    if (row.bMono8Bits) {
        dialog.ckbCustomParams()->setChecked(true);
        dialog.ckbWavMono()->setChecked(true);
        dialog.WavBitsPerSample()->setCurrentText(QStringLiteral("8"));
    }
    dialog.Repair()->click();

    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(std::filesystem::file_size(strPath.toStdString()), row.nFileSize);
    // Asking for 16 bytes where only 8 remain checks both that the end bytes survived and that
    // nothing was appended after them.
    EXPECT_EQ(BytesAt(strPath, row.nFileSize - end.size(), 16), end);
    const Bytes repaired = BytesAt(strPath, 0, start.size());
    ASSERT_EQ(repaired.size(), start.size());
    // Bytes 44 to 63 must be untouched whether or not the header was written.
    EXPECT_TRUE(std::equal(repaired.begin() + 44, repaired.end(), start.begin() + 44));
    if (row.expectedHeader) {
        EXPECT_TRUE(m_vBoxes.empty());
        EXPECT_EQ(Bytes(repaired.begin(), repaired.begin() + 44), *row.expectedHeader);
    } else {
        // A refusal shows exactly one box and leaves even the header as it was.
        EXPECT_EQ(m_vBoxes, std::vector<QString> { s_strTooLarge });
        EXPECT_EQ(repaired, start);
    }
}

// The RIFF size is the file size - 8, less any torn frame at the end. One byte more than
// 2^32 + 7 gives 2^32 - 36 sound bytes, whole frames in every format, and a RIFF size of 2^32.
constexpr std::uint64_t s_nLargestThatFits = (std::uint64_t(1) << 32) + 7;

// FiveGiB is a size whose RIFF value taken modulo 2^32 (2^30 - 8) would look small enough, so its
// refusal shows the full 64-bit size is what gets checked.
INSTANTIATE_TEST_SUITE_P(Rows, TFixWavFileDlgLargeTest,
    ::testing::Values(
        // 4,294,967,259 sound bytes: 1,073,741,814 frames and 3 torn bytes; RIFF size 0xfffffffc.
        LargeCase {
            "LargestStereo16Bits", s_nLargestThatFits, false, TaskTestFiles::Header(1073741814) },
        // Every sound byte a frame: RIFF size 0xffffffff, data size 0xffffffdb.
        LargeCase { "LargestMono8Bits", s_nLargestThatFits, true,
            TaskTestFiles::Header(4294967259u, 44100, 1, 8) },
        LargeCase { "OneByteMoreStereo16Bits", s_nLargestThatFits + 1, false, std::nullopt },
        LargeCase { "OneByteMoreMono8Bits", s_nLargestThatFits + 1, true, std::nullopt },
        LargeCase { "FiveGiB", std::uint64_t(5) << 30, false, std::nullopt }),
    [](const ::testing::TestParamInfo<LargeCase> &row) { return row.param.pszName; });

// Sizes 0, 1 and 43 all fall short of the 44 header bytes; each gets the open-failed message, yet
// the result is still 1, the same code as a repair.
TEST_F(TFixWavFileDlgTest, FileShorterThanAHeaderIsRefusedUntouched)
{
    for (const std::size_t nSize : { std::size_t(0), std::size_t(1), std::size_t(43) }) {
        // Emptied each time so every size is checked for exactly one box of its own.
        m_vBoxes.clear();
        const QString strPath = Path("short.wav");
        const Bytes original = DamagedFile(nSize);
        WavTestBytes::Store(strPath.toStdString(), original);
        TFixWavFileDlg dialog(nullptr);
        dialog.labelFileToFix()->setText(strPath);
        dialog.Repair()->click();
        EXPECT_EQ(m_vBoxes, std::vector<QString> { s_strOpenFailed }) << nSize;
        EXPECT_EQ(dialog.result(), 1) << nSize;
        EXPECT_EQ(WavTestBytes::Contents(strPath.toStdString()), original) << nSize;
    }
}

// An empty label, a file that does not exist and the path built from an empty name must all be
// treated as no file chosen.
TEST_F(TFixWavFileDlgTest, NoFileOrAVanishedFileKeepsTheDialogOpen)
{
    for (const QString &strPath : { QString(), Path("gone.wav"), Path("") }) {
        m_vBoxes.clear();
        TFixWavFileDlg dialog(nullptr);
        // Presetting -1 lets the check below show that Repair left the result unchanged and did
        // not finish the dialog.
        dialog.setResult(-1);
        dialog.labelFileToFix()->setText(strPath);
        dialog.Repair()->click();
        EXPECT_EQ(m_vBoxes, std::vector<QString> { s_strChooseFirst }) << strPath.toStdString();
        EXPECT_EQ(dialog.result(), -1) << strPath.toStdString();
    }
}

TEST_F(TFixWavFileDlgTest, CustomChoiceEnablesItsControls)
{
    TFixWavFileDlg dialog(nullptr);
    // The four controls used only by custom parameters; objectName in the failure messages tells
    // which one was wrong.
    const std::vector<QWidget *> vCustom { dialog.ckbWavStereo(), dialog.ckbWavMono(),
        dialog.WavSampleRate(), dialog.WavBitsPerSample() };
    EXPECT_TRUE(dialog.labelFileToFix()->text().isEmpty());
    EXPECT_TRUE(dialog.ckbDefaultParams()->isChecked());
    EXPECT_EQ(dialog.WavSampleRate()->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(dialog.WavBitsPerSample()->currentText(), QStringLiteral("16"));
    EXPECT_TRUE(dialog.ckbWavStereo()->isChecked());
    for (const QWidget *pControl : vCustom)
        EXPECT_FALSE(pControl->isEnabled()) << pControl->objectName().toStdString();
    dialog.ckbCustomParams()->setChecked(true);
    for (const QWidget *pControl : vCustom)
        EXPECT_TRUE(pControl->isEnabled()) << pControl->objectName().toStdString();
    // Checking the default button unchecks custom, since the two radio buttons are exclusive, and
    // that must disable the four controls again.
    dialog.ckbDefaultParams()->setChecked(true);
    for (const QWidget *pControl : vCustom)
        EXPECT_FALSE(pControl->isEnabled()) << pControl->objectName().toStdString();
}

TEST_F(TFixWavFileDlgTest, CancelAndEscGiveTwoAndWriteNothing)
{
    const QString strPath = Path("damaged.wav");
    const Bytes original = DamagedFile(1000);
    WavTestBytes::Store(strPath.toStdString(), original);
    TFixWavFileDlg dialog(nullptr);
    dialog.labelFileToFix()->setText(strPath);
    dialog.Cancel()->click();
    // 2 is the code for cancelling.
    EXPECT_EQ(dialog.result(), 2);
    // Resetting to 0 makes the next check prove that reject itself sets 2, which is the path Esc
    // takes in a QDialog.
    dialog.setResult(0);
    dialog.reject();
    EXPECT_EQ(dialog.result(), 2);
    // Neither way of closing may touch the file.
    EXPECT_EQ(WavTestBytes::Contents(strPath.toStdString()), original);
}

TEST_F(TFixWavFileDlgTest, BrowseStartsInTheInitialFolderAndShowsTheChoice)
{
    const QString strPath = Path("take.wav");
    WavTestBytes::Store(strPath.toStdString(), DamagedFile(100));
    TFixWavFileDlg dialog(nullptr);
    dialog.SetInitialDir(QString::fromStdString(m_dir.path().string()));
    QString strTitle;
    QString strFolder;
    // Browse opens the file dialog modally and click blocks until it closes, so the checks run
    // from a zero-delay timer that fires inside that dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto *pFileDialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // An ASSERT here returns only from the lambda; the title and folder then stay empty and
        // the checks below fail.
        ASSERT_NE(pFileDialog, nullptr);
        strTitle = pFileDialog->windowTitle();
        strFolder = pFileDialog->directory().absolutePath();
        pFileDialog->selectFile(strPath);
        // QFileDialog declares accept protected; calling it through QDialog, where it is public,
        // still runs the file dialog's override through the virtual call.
        static_cast<QDialog *>(pFileDialog)->accept();
    });
    dialog.Browse()->click();
    EXPECT_EQ(strTitle, QStringLiteral("Choose a Wav file to fix"));
    // The dialog must open in the folder given to SetInitialDir.
    EXPECT_EQ(strFolder, QString::fromStdString(m_dir.path().string()));
    EXPECT_EQ(dialog.labelFileToFix()->text(), strPath);
}

} // namespace
