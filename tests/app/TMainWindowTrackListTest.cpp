/*
 * Tests for the main window's track list. Each test writes files into the track folder through the
 * recording fixture and then relists them, usually by calling UpdateControls. It then reads the
 * results back through the TrackList() model and the gridFiles() view: row order, cell texts,
 * check states, the sort indicator, the summary label and the scroll bar. The helpers in the
 * fixture only read or drive the model and view, so a test sees the list as the user would see it.
 */
#include "app/TTrackListModel.h"
#include "editor/TTrackEditDocument.h"
#include "engine/base/UtilFuncsText.h"
#include "platform/ui/AppMessage.h"
#include "platform/ui/AppMessageIds.h"
#include "tests/app/RecordingFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <filesystem>
#include <memory>

namespace {

// Helpers for the track list tests. They read rows in model order, which is the order the grid
// shows after any sorting.
class TMainWindowTrackListTest : public RecordingFixture
{
protected:
    // A listed track of the track format holding nDataBytes.
    void AddTrack(const QString &strName, std::uint32_t nDataBytes)
    {
        // The file is 2 channels, 44100 Hz and 16 bits, so one second is 44100 × 2 × 2 = 176,400
        // data bytes. The header adds 44 bytes, so a file holds 44 + nDataBytes bytes.
        WriteWav(TrackPath(strName), 2, 44100, 16, nDataBytes);
    }

    [[nodiscard]] QStringList Names() const
    {
        QStringList vNames;
        for (int nRow = 0; nRow < m_pWindow->TrackList()->rowCount(); ++nRow)
            vNames << m_pWindow->TrackList()->Name(nRow);
        return vNames;
    }

    // Gives the display text of a cell. Column 2 is the name, 3 the length, 4 the size, 5 the
    // creation time and 6 the modification time.
    [[nodiscard]] QString Cell(int nRow, int nColumn) const
    {
        return m_pWindow->TrackList()->index(nRow, nColumn).data().toString();
    }

    // The user clicks a row's check box.
    void ClickCheckBox(const QString &strName)
    {
        TTrackListModel &model = *m_pWindow->TrackList();
        const int nRow = model.FindRow(strName);
        ASSERT_GE(nRow, 0) << strName.toStdString();
        const QModelIndex index = model.index(nRow, TTrackListModel::colmChecks);
        const bool bChecked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        ASSERT_TRUE(
            model.setData(index, bChecked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    }

    [[nodiscard]] QStringList Checked() const
    {
        QStringList vNames;
        for (int nRow = 0; nRow < m_pWindow->TrackList()->rowCount(); ++nRow)
            if (m_pWindow->TrackList()->IsChecked(nRow))
                vNames << m_pWindow->TrackList()->Name(nRow);
        return vNames;
    }

    // Emits the header's click signal directly, so the window's sorting slot runs without mouse
    // events.
    void ClickHeader(int nColumn)
    {
        emit m_pWindow->gridFiles()->horizontalHeader()->sectionClicked(nColumn);
    }

    // A value of -1 means no column shows a sort indicator, so no sort order is in force.
    [[nodiscard]] int SortIndicator() const
    {
        return m_pWindow->gridFiles()->horizontalHeader()->sortIndicatorSection();
    }
};

// Only files with a readable stereo, 44100 Hz, 16-bit header are listed. The extension matches in
// any case, as Loud.WAV shows. Mono, low-rate, 8-bit, text, empty, non-WAV files and folders are
// all left out.
TEST_F(TMainWindowTrackListTest, OnlyTracksOfTheTrackFormatAreListed)
{
    TMainWindow &window = Create();
    AddTrack(QStringLiteral("Track001.wav"), 176400);
    AddTrack(QStringLiteral("Loud.WAV"), 4);
    WriteWav(TrackPath(QStringLiteral("Mono.wav")), 1, 44100, 16, 1000);
    WriteWav(TrackPath(QStringLiteral("Low.wav")), 2, 22050, 16, 1000);
    WriteWav(TrackPath(QStringLiteral("Eight.wav")), 2, 44100, 8, 1000);
    WriteBytes(TrackPath(QStringLiteral("Text.wav")), { 'h', 'e', 'l', 'l', 'o' });
    WriteBytes(TrackPath(QStringLiteral("Empty.wav")), {});
    AddTrack(QStringLiteral("Other.mp3"), 100);
    QDir(window.TrackDir()).mkdir(QStringLiteral("Folder.wav"));
    window.UpdateControls();

    // The rows come sorted by name, so Loud.WAV comes before Track001.wav.
    EXPECT_EQ(Names(), QStringList({ QStringLiteral("Loud.WAV"), QStringLiteral("Track001.wav") }));
    ASSERT_EQ(window.TrackList()->columnCount(), 7);
    const QStringList vHeaders = { QString(), QString(), QStringLiteral("Track Name"),
        QStringLiteral("Length"), QStringLiteral("Size"), QStringLiteral("Created"),
        QStringLiteral("Modified") };
    for (int nColumn = 0; nColumn < 7; ++nColumn)
        EXPECT_EQ(
            window.TrackList()->headerData(nColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
            vHeaders[nColumn]);
    // One second of sound: 176,444 bytes are 172.31 KB.
    EXPECT_EQ(Cell(1, 3), QStringLiteral("00:00:01"));
    // 176,400 + 44 = 176,444 bytes, and 176,444 / 1024 gives 172.31 KB.
    EXPECT_EQ(Cell(1, 4), QStringLiteral("172.31 KB"));
    // 4 data bytes plus the 44-byte header make 48 bytes, shown in bytes because that is less than
    // 1 KB.
    EXPECT_EQ(Cell(0, 4), QStringLiteral("48 B"));
    EXPECT_FALSE(Cell(1, 5).isEmpty());
    EXPECT_FALSE(Cell(1, 6).isEmpty());
    // A freshly listed track starts unchecked, so the summary shows zeros.
    EXPECT_EQ(Checked(), QStringList());
    EXPECT_EQ(window.htmlLabel()->text(),
        QStringLiteral("Checked Tracks: 0<br>Total Length: 00:00:00<br>Total Size: 0 B"));
}

// A recording cut off by a crash keeps a header that says 0 bytes: it lists with the length its
// bytes have. A track of 3 GiB (an import or a copy) lists with its full length, and the summary
// adds them up. A file cut inside its header is no track.
TEST_F(TMainWindowTrackListTest, UnfinishedAndLongTracksListWithTheirRealLength)
{
    // 3 × 2^30 = 3,221,225,472, which still fits in 32 bits.
    constexpr std::uint32_t kThreeGiB = 3u << 30;
    TMainWindow &window = Create();
    // The sixth argument writes 3 × 176,400 + 2 data bytes after a header that claims 0 bytes.
    WriteWav(TrackPath(QStringLiteral("Track001.wav")), 2, 44100, 16, 0, 3 * 176400 + 2);
    WriteWav(TrackPath(QStringLiteral("Track002.wav")), 2, 44100, 16, kThreeGiB);
    // The header claims 0 bytes, and the resize below cuts the file to 40 bytes, inside its
    // 44-byte header.
    WriteWav(TrackPath(QStringLiteral("Track003.wav")), 2, 44100, 16, 0, 0);
    std::filesystem::resize_file(
        QFile::encodeName(TrackPath(QStringLiteral("Track003.wav"))).toStdString(), 40);
    window.UpdateControls();

    ASSERT_EQ(
        Names(), QStringList({ QStringLiteral("Track001.wav"), QStringLiteral("Track002.wav") }));
    // 529,202 bytes / 176,400 = 3.00001 seconds. The 2 spare bytes are less than one frame, so the
    // length shows as 3 seconds.
    EXPECT_EQ(Cell(0, 3), QStringLiteral("00:00:03"));
    // 3,221,225,472 / 176,400 = 18,260 whole seconds, which is 5 h 4 min 20 s.
    EXPECT_EQ(Cell(1, 3), QStringLiteral("05:04:20"));
    ClickCheckBox(QStringLiteral("Track001.wav"));
    ClickCheckBox(QStringLiteral("Track002.wav"));
    // 3 s + 18,260 s = 18,263 s, which is 05:04:23. The size is the sum of both file sizes,
    // headers included, computed as a 64-bit number.
    EXPECT_EQ(window.htmlLabel()->text(),
        QStringLiteral("Checked Tracks: 2<br>Total Length: 05:04:23<br>Total Size: ")
            + UtilFuncs::BytesToText(44 + 3 * 176400 + 2 + 44 + std::int64_t { kThreeGiB }));
}

TEST_F(TMainWindowTrackListTest, AMissingTrackFolderGivesAnEmptyList)
{
    TMainWindow &window = Create();
    AddTrack(QStringLiteral("Track001.wav"), 4);
    window.UpdateControls();
    ASSERT_EQ(window.TrackList()->rowCount(), 1);
    // Deleting the folder makes the next refresh show an empty list instead of keeping stale rows.
    ASSERT_TRUE(QDir(window.TrackDir()).removeRecursively());
    window.UpdateControls();
    EXPECT_EQ(window.TrackList()->rowCount(), 0);
}

TEST_F(TMainWindowTrackListTest, AnEditorsSaveNoticeRelistsTheTrackFolder)
{
    TMainWindow &window = Create();
    // Editor documents post to the handle that GetMainFormWindow returns, so that handle must be
    // this window.
    ASSERT_EQ(TTrackEditDocument::GetMainFormWindow(), window.Handle());
    AddTrack(QStringLiteral("Track001.wav"), 4);
    // Writing a file alone does not relist the folder; only a refresh does.
    ASSERT_EQ(window.TrackList()->rowCount(), 0);
    ASSERT_TRUE(
        PostAppMessage(TTrackEditDocument::GetMainFormWindow(), WM_TRACKLIST_CHANGED, 0, 0));
    // The posted WM_TRACKLIST_CHANGED is delivered here, and its handling relists the folder.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.TrackList()->rowCount(), 1);
}

TEST_F(TMainWindowTrackListTest, ChecksFollowTheNamesAcrossRefreshesSortsAndChanges)
{
    TMainWindow &window = Create();
    AddTrack(QStringLiteral("Track001.wav"), 176400);
    AddTrack(QStringLiteral("Track002.wav"), 352800);
    AddTrack(QStringLiteral("Track003.wav"), 4);
    window.UpdateControls();
    // The actions are found by object name. With rows listed and nothing checked, Check All is
    // enabled and Uncheck All is not.
    QAction *pCheckAll = window.findChild<QAction *>(QStringLiteral("actCheckAll"));
    QAction *pUncheckAll = window.findChild<QAction *>(QStringLiteral("actUncheckAll"));
    EXPECT_TRUE(pCheckAll->isEnabled());
    EXPECT_FALSE(pUncheckAll->isEnabled());

    ClickCheckBox(QStringLiteral("Track002.wav"));
    // The check is also stored in the window's Tracks() map, which is keyed by file name.
    EXPECT_TRUE(window.Tracks().at(QStringLiteral("Track002.wav")).bChecked);
    // 352,844 bytes are 344.57 KB.
    EXPECT_EQ(window.htmlLabel()->text(),
        QStringLiteral("Checked Tracks: 1<br>Total Length: 00:00:02<br>Total Size: 344.57 KB"));
    EXPECT_TRUE(pUncheckAll->isEnabled());

    window.UpdateControls();
    EXPECT_EQ(Checked(), QStringList { QStringLiteral("Track002.wav") });
    // The first click sorts by size ascending and the second reverses it. This puts Track002
    // (352,844 bytes) before Track001 (176,444) and Track003 (48).
    ClickHeader(TTrackListModel::colmTrackSize);
    ClickHeader(TTrackListModel::colmTrackSize);
    EXPECT_EQ(Names(),
        QStringList({ QStringLiteral("Track002.wav"), QStringLiteral("Track001.wav"),
            QStringLiteral("Track003.wav") }));
    EXPECT_EQ(Checked(), QStringList { QStringLiteral("Track002.wav") });

    AddTrack(QStringLiteral("Track004.wav"), 8);
    ASSERT_TRUE(QFile::remove(TrackPath(QStringLiteral("Track001.wav"))));
    // Track004 is added and Track001 is removed, leaving 002, 003 and 004. The check stays with
    // Track002's name.
    window.UpdateControls();
    EXPECT_EQ(Checked(), QStringList { QStringLiteral("Track002.wav") });
    EXPECT_EQ(Names().size(), 3);

    // Under another name the track is another track.
    ASSERT_TRUE(QFile::rename(
        TrackPath(QStringLiteral("Track002.wav")), TrackPath(QStringLiteral("Song.wav"))));
    // A renamed file has no stored check, so it lists unchecked and the summary drops back to
    // zero.
    window.UpdateControls();
    EXPECT_EQ(Checked(), QStringList());
    EXPECT_TRUE(Names().contains(QStringLiteral("Song.wav")));
    EXPECT_EQ(window.htmlLabel()->text(),
        QStringLiteral("Checked Tracks: 0<br>Total Length: 00:00:00<br>Total Size: 0 B"));
}

TEST_F(TMainWindowTrackListTest, SizeSortsByTheNumberNotTheText)
{
    TMainWindow &window = Create();
    // Sizes 9,000, 10,000, 200,000 and 1,100,000 bytes: as texts "8.79 KB", "9.77 KB",
    // "195.31 KB" and "1.05 MB", which sort the other way round.
    AddTrack(QStringLiteral("A.wav"), 1100000 - 44);
    AddTrack(QStringLiteral("B.wav"), 9000 - 44);
    AddTrack(QStringLiteral("C.wav"), 200000 - 44);
    AddTrack(QStringLiteral("D.wav"), 10000 - 44);
    window.UpdateControls();
    // The list starts sorted by name.
    EXPECT_EQ(SortIndicator(), TTrackListModel::colmTrackNames);
    EXPECT_EQ(Names(),
        QStringList({ QStringLiteral("A.wav"), QStringLiteral("B.wav"), QStringLiteral("C.wav"),
            QStringLiteral("D.wav") }));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("1.05 MB"));

    // Sorted by the byte counts 9,000 < 10,000 < 200,000 < 1,100,000, the order is B, D, C, A.
    ClickHeader(TTrackListModel::colmTrackSize);
    EXPECT_EQ(SortIndicator(), TTrackListModel::colmTrackSize);
    EXPECT_EQ(Names(),
        QStringList({ QStringLiteral("B.wav"), QStringLiteral("D.wav"), QStringLiteral("C.wav"),
            QStringLiteral("A.wav") }));
    ClickHeader(TTrackListModel::colmTrackSize);
    EXPECT_EQ(window.gridFiles()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Names(),
        QStringList({ QStringLiteral("A.wav"), QStringLiteral("C.wav"), QStringLiteral("D.wav"),
            QStringLiteral("B.wav") }));

    // A new track is sorted in at once.
    AddTrack(QStringLiteral("E.wav"), 500000);
    window.UpdateControls();
    EXPECT_EQ(Names(),
        QStringList({ QStringLiteral("A.wav"), QStringLiteral("E.wav"), QStringLiteral("C.wav"),
            QStringLiteral("D.wav"), QStringLiteral("B.wav") }));
}

TEST_F(TMainWindowTrackListTest, TheTopLeftCellDropsTheSortOrderAndNewTracksGoLast)
{
    TMainWindow &window = Create();
    AddTrack(QStringLiteral("B.wav"), 4);
    AddTrack(QStringLiteral("C.wav"), 4);
    window.UpdateControls();
    // Clicking the fixed first column clears the sort indicator. Later tracks are then appended at
    // the end instead of sorted in, so A.wav goes last.
    ClickHeader(TTrackListModel::colmFixed);
    EXPECT_EQ(SortIndicator(), -1);
    AddTrack(QStringLiteral("A.wav"), 4);
    window.UpdateControls();
    EXPECT_EQ(Names(),
        QStringList({ QStringLiteral("B.wav"), QStringLiteral("C.wav"), QStringLiteral("A.wav") }));
}

TEST_F(TMainWindowTrackListTest, DraggingARowMovesItAndDropsTheSortOrder)
{
    TMainWindow &window = Create();
    AddTrack(QStringLiteral("A.wav"), 4);
    AddTrack(QStringLiteral("B.wav"), 4);
    AddTrack(QStringLiteral("C.wav"), 4);
    window.UpdateControls();
    TTrackListModel &model = *window.TrackList();
    // Drags the first row, A.wav, by its name cell.
    const std::unique_ptr<QMimeData> pDrag(
        model.mimeData({ model.index(0, TTrackListModel::colmTrackNames) }));
    ASSERT_NE(pDrag, nullptr);
    // Dropped before the row at 3 (the end): the view must remove nothing itself.
    EXPECT_FALSE(model.dropMimeData(pDrag.get(), Qt::MoveAction, 3, 0, {}));
    EXPECT_EQ(Names(),
        QStringList({ QStringLiteral("B.wav"), QStringLiteral("C.wav"), QStringLiteral("A.wav") }));
    // The manual move drops the sort order, and the current row follows the moved track to row 2.
    EXPECT_EQ(SortIndicator(), -1);
    EXPECT_EQ(window.gridFiles()->currentIndex().row(), 2);
    AddTrack(QStringLiteral("0.wav"), 4);
    // Since no sort order is in force, 0.wav goes last even though it would sort first by name.
    window.UpdateControls();
    EXPECT_EQ(Names().last(), QStringLiteral("0.wav"));
}

TEST_F(TMainWindowTrackListTest, ARewrittenTrackOfTheSameSizeKeepsItsRowText)
{
    TMainWindow &window = Create();
    AddTrack(QStringLiteral("Track001.wav"), 4);
    QFile file(TrackPath(QStringLiteral("Track001.wav")));
    // The file is opened because setFileTime needs an open file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(
        QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
    window.UpdateControls();
    const QString strModified = Cell(0, 6);
    ASSERT_TRUE(file.setFileTime(
        QDateTime(QDate(2011, 12, 13), QTime(14, 15, 16)), QFileDevice::FileModificationTime));
    window.UpdateControls();
    // The size is unchanged, so the row keeps its old text. Only the stored dtModified takes the
    // new time.
    EXPECT_EQ(Cell(0, 6), strModified);
    EXPECT_EQ(
        window.Tracks().at(QStringLiteral("Track001.wav")).dtModified.date(), QDate(2011, 12, 13));

    // A new size rewrites the row.
    ASSERT_TRUE(file.resize(44 + 8));
    window.UpdateControls();
    EXPECT_NE(Cell(0, 6), strModified);
    EXPECT_EQ(Cell(0, 4), QStringLiteral("52 B"));
}

TEST_F(TMainWindowTrackListTest, FileNamesAreShownAsPlainText)
{
    TMainWindow &window = Create();
    const QString strName = QStringLiteral("<b>Loud<i>&amp;.wav");
    // This probe creates the file, and AddTrack then overwrites it with a real track.
    if (!QFile(TrackPath(strName)).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "the file system refuses the name";
    AddTrack(strName, 4);
    window.UpdateControls();
    ASSERT_EQ(Names(), QStringList { strName });
    // The markup shows as written, and the name is not escaped or parsed.
    EXPECT_EQ(Cell(0, 2), strName);
    // The grid draws its cells as plain text, with the view's own delegate.
    EXPECT_NE(qobject_cast<QStyledItemDelegate *>(window.gridFiles()->itemDelegate()), nullptr);
}

TEST_F(TMainWindowTrackListTest, TheScrollBarShowsOnlyWhenRowsAreHidden)
{
    TMainWindow &window = Create();
    QTableView &grid = *window.gridFiles();
    // Room for three rows under the header.
    grid.resize(400, grid.horizontalHeader()->sizeHint().height() + 3 * 18 + 5);
    AddTrack(QStringLiteral("A.wav"), 4);
    AddTrack(QStringLiteral("B.wav"), 4);
    window.UpdateControls();
    // With two rows, all of them show, so the separate scroll bar stays hidden.
    EXPECT_TRUE(window.scrollFiles()->isHidden());
    EXPECT_EQ(window.scrollFiles()->maximum(), 1);

    // As many rows as fit: the header row counts, so one row is hidden.
    AddTrack(QStringLiteral("C.wav"), 4);
    window.UpdateControls();
    EXPECT_FALSE(window.scrollFiles()->isHidden());
    EXPECT_EQ(window.scrollFiles()->maximum(), 0);

    AddTrack(QStringLiteral("D.wav"), 4);
    AddTrack(QStringLiteral("E.wav"), 4);
    window.UpdateControls();
    EXPECT_EQ(window.scrollFiles()->maximum(), 2);

    // Selecting the last row scrolls it into view.
    window.SelectTrackRow(QStringLiteral("E.wav"));
    // Making row 4 current scrolls the bar to 2, so the last row comes into view. Selecting A.wav
    // returns it to 0.
    EXPECT_EQ(window.scrollFiles()->value(), 2);
    EXPECT_EQ(window.gridFiles()->currentIndex().row(), 4);
    window.SelectTrackRow(QStringLiteral("A.wav"));
    EXPECT_EQ(window.scrollFiles()->value(), 0);
    window.SelectTrackRow(QStringLiteral("a.wav"));
    // The lower-case name matches no row, so the current row stays on A.wav at row 0.
    EXPECT_EQ(window.gridFiles()->currentIndex().row(), 0) << "names compare exactly";

    ASSERT_TRUE(QFile::remove(TrackPath(QStringLiteral("E.wav"))));
    ASSERT_TRUE(QFile::remove(TrackPath(QStringLiteral("D.wav"))));
    ASSERT_TRUE(QFile::remove(TrackPath(QStringLiteral("C.wav"))));
    window.UpdateControls();
    // Once the rows fit again, the scroll bar hides.
    EXPECT_TRUE(window.scrollFiles()->isHidden());
}

TEST_F(TMainWindowTrackListTest, TheTrackBeingRecordedIsListedCheckedAndGrows)
{
    TMainWindow &window = Create();
    AddTrack(QStringLiteral("Song.wav"), 4);
    window.UpdateControls();
    // Starting a recording creates Track001.wav alongside the existing Song.wav.
    window.actToggleRecordExecute();
    for (unsigned n = 0; n < 11; ++n)
        Feed(KnownBytes(kBufferBytes, n));
    window.UpdateControls();

    // 11 buffers: 44 + 180,224 bytes (176.04 KB), one whole second.
    const int nRow = window.TrackList()->FindRow(QStringLiteral("Track001.wav"));
    ASSERT_GE(nRow, 0);
    EXPECT_TRUE(window.TrackList()->IsChecked(nRow));
    EXPECT_EQ(Cell(nRow, 4), QStringLiteral("176.04 KB"));
    EXPECT_EQ(Cell(nRow, 3), QStringLiteral("00:00:01"));
    // The recording track becomes the grid's current row.
    EXPECT_EQ(window.gridFiles()->currentIndex().row(), nRow);
    EXPECT_EQ(window.htmlLabel()->text(),
        QStringLiteral("Checked Tracks: 1<br>Total Length: 00:00:01<br>Total Size: 176.04 KB"));
    // A track may be unchecked while it records, but it is listed checked again.
    ClickCheckBox(QStringLiteral("Track001.wav"));
    // The refresh after the click lists the recording track checked again.
    EXPECT_TRUE(window.TrackList()->IsChecked(nRow));

    Feed(KnownBytes(kBufferBytes, 12));
    // The update timer alone refreshes the growing size. 12 buffers make 196,608 + 44 = 196,652
    // bytes, which is 192.04 KB.
    window.UpdateTimerTimer();
    EXPECT_EQ(Cell(nRow, 4), QStringLiteral("192.04 KB"));

    window.actToggleRecordExecute();
    // Stopping the recording leaves the track checked, and it is the only checked track.
    EXPECT_TRUE(
        window.TrackList()->IsChecked(window.TrackList()->FindRow(QStringLiteral("Track001.wav"))));
    EXPECT_EQ(Checked(), QStringList { QStringLiteral("Track001.wav") });
}

} // namespace
