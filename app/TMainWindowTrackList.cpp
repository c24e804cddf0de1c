// The track list: the grid of the track folder's tracks, its check boxes, sorting and scrolling.

#include "app/TMainWindow.h"
#include "app/TTrackListModel.h"
#include "app/TrackFolderFiles.h"
#include "engine/base/UtilFuncsText.h"
#include "engine/base/ZLog.h"
#include "engine/base/ZUtilFuncs.h"
#include "engine/wave/UtilFuncsWavInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <exception>
#include <set>

namespace {

// Pixel height of every row. VisibleTrackRows divides the free grid height by it.
constexpr int s_nGridRowHeight = 18;
// 44100 frames × 2 channels × 2 bytes gives 176400 bytes for each second of the track format. It
// is used to time the track still being recorded.
constexpr std::int64_t s_nBytesPerSecond = 176400;

// Texts in the grid's column order: name, length, size, created and modified.
TTrackListModel::RowTexts RowTextsOf(const TMainWindow::TrackInfo &track)
{
    return { track.strName, UtilFuncs::SecondsToText(track.nSeconds),
        UtilFuncs::BytesToText(track.nBytes), ZUtilFuncs::DateTimeToText(track.dtCreated),
        ZUtilFuncs::DateTimeToText(track.dtModified) };
}

// The file system may keep no creation time; the last write stands in for it then.
QDateTime CreationTime(const QFileInfo &file)
{
    const QDateTime dtBirth = file.birthTime();
    return dtBirth.isValid() ? dtBirth : file.lastModified();
}

// Only 16-bit stereo at 44100 Hz counts as a track. Any exception from GetWavFileInfo means "not a
// track", and nSeconds may be written even when the format is refused.
bool IsTrackFormat(const QString &strPath, std::int32_t &nSeconds)
{
    std::int32_t nBits = 0;
    std::int32_t nChannels = 0;
    std::int32_t nRate = 0;
    try {
        UtilFuncs::GetWavFileInfo(
            QFile::encodeName(strPath).toStdString(), nSeconds, nBits, nChannels, nRate);
    } catch (...) {
        return false;
    }
    return nBits == 16 && nChannels == 2 && nRate == 44100;
}

// Uses only > and <, so T needs both operators; a value equal to the other gives 0.
template <class T> int CompareValues(const T &value1, const T &value2)
{
    return value1 > value2 ? 1 : value1 < value2 ? -1 : 0;
}

} // namespace

void TMainWindow::CreateTrackGrid()
{
    m_pGridFiles = new QTableView(m_pGlGroupBox2);
    m_pGridFiles->setObjectName(QStringLiteral("gridFiles"));
    m_pTrackList = new TTrackListModel(
        [this](int nColumn, const QString &strName1, const QString &strName2) {
            return gridFilesRawCompare(nColumn, strName1, strName2);
        },
        m_pGridFiles);
    m_pGridFiles->setModel(m_pTrackList);
    m_pGridFiles->verticalHeader()->hide();
    m_pGridFiles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pGridFiles->verticalHeader()->setDefaultSectionSize(s_nGridRowHeight);
    m_pGridFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pGridFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGridFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid's own scroll bars are off. m_pScrollFiles stands in for the vertical one and is
    // kept in step by gridFilesTopLeftChanged and scrollFilesChange.
    m_pGridFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pGridFiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by item makes a scroll value a row index, which ScrollTrackRowIntoView and the
    // range set in UpdateTrackList rely on.
    m_pGridFiles->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pGridFiles->setWordWrap(false);
    m_pGridFiles->setDragEnabled(true);
    m_pGridFiles->setAcceptDrops(true);
    // Rows can be dragged within the grid. The model reports each move through RowMoved, and
    // gridFilesRowMoved then drops the sort order.
    m_pGridFiles->setDragDropMode(QAbstractItemView::InternalMove);
    m_pGridFiles->setDragDropOverwriteMode(false);
    m_pGridFiles->setDropIndicatorShown(true);
    QHeaderView *pHeader = m_pGridFiles->horizontalHeader();
    pHeader->setMinimumSectionSize(10);
    pHeader->setSectionsClickable(true);
    pHeader->setSortIndicatorShown(true);
    pHeader->setSortIndicator(TTrackListModel::colmTrackNames, Qt::AscendingOrder);
    pHeader->setStretchLastSection(true);
    m_pGridFiles->setColumnWidth(TTrackListModel::colmFixed, 10);
    m_pGridFiles->setColumnWidth(TTrackListModel::colmChecks, 22);
    m_pGridFiles->setColumnWidth(TTrackListModel::colmTrackNames, 140);
    // The viewport is filtered as well, because mouse events arrive there rather than at the view.
    m_pGridFiles->installEventFilter(this);
    m_pGridFiles->viewport()->installEventFilter(this);

    m_pScrollFiles = new QScrollBar(Qt::Vertical, m_pGlGroupBox2);
    m_pScrollFiles->setObjectName(QStringLiteral("scrollFiles"));
    // A range of 0 to 1 while hidden is the same "nothing to scroll" state that UpdateTrackList
    // sets.
    m_pScrollFiles->setRange(0, 1);
    m_pScrollFiles->hide();

    connect(m_pTrackList, &TTrackListModel::CheckBoxClicked, this,
        &TMainWindow::gridFilesCheckBoxClick);
    connect(m_pTrackList, &TTrackListModel::RowMoved, this, &TMainWindow::gridFilesRowMoved);
    connect(m_pTrackList, &TTrackListModel::SortOrderChanged, this, [this] {
        const auto &sortOrder = m_pTrackList->GetSortOrder();
        // Without a sort order, column -1 takes the arrow off the header.
        m_pGridFiles->horizontalHeader()->setSortIndicator(
            sortOrder ? sortOrder->nColumn : -1, sortOrder ? sortOrder->order : Qt::AscendingOrder);
    });
    connect(pHeader, &QHeaderView::sectionClicked, this,
        [this](int nColumn) { gridFilesClickCell(-1, nColumn); });
    connect(m_pGridFiles->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &TMainWindow::gridFilesSelectionChanged);
    connect(m_pGridFiles->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &TMainWindow::gridFilesTopLeftChanged);
    connect(m_pScrollFiles, &QScrollBar::valueChanged, this, &TMainWindow::scrollFilesChange);
    connect(m_pGridFiles, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex &index) { gridFilesDblClickCell(index.row(), index.column()); });
    connect(m_pGridFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        const int nRow = m_pGridFiles->rowAt(point.y());
        // A click below the last row gives rowAt -1 and is ignored.
        if (nRow >= 0)
            gridFilesRightClickCell(nRow);
    });
}

void TMainWindow::UpdateTrackList()
{
    // Sort, removing rows and the selection changes below can call back into the window, so a
    // nested call returns at once. gridFilesSelectionChanged also reads this flag.
    if (m_bUpdatingTrackList)
        return;
    m_bUpdatingTrackList = true;

    std::map<QString, TrackInfo> mapNew;
    // The names not present in the previous listing. The std::set keeps them in name order for
    // appending.
    std::set<QString> setNewNames;
    for (const QFileInfo &file : TrackFolderFiles::WavFiles(m_strTrackDir)) {
        const QString strName = file.fileName();
        if (!m_mapTracks.contains(strName))
            setNewNames.insert(strName);
        TrackInfo track(strName);
        track.nBytes = file.size();
        track.dtCreated = ZUtilFuncs::FileTimeToDateTime(CreationTime(file));
        track.dtModified = ZUtilFuncs::FileTimeToDateTime(file.lastModified());
        // The recording track's header is not used here. Its size is the bytes written so far, so
        // 882000 bytes gives 5 seconds. It is always shown checked.
        if (m_bRecording && strName == m_strRecordingName) {
            track.nBytes = m_nBytesWritten;
            track.nSeconds = static_cast<int>(m_nBytesWritten / s_nBytesPerSecond);
            track.bChecked = true;
        } else {
            std::int32_t nSeconds = 0;
            // A file outside the track format is left out of mapNew, and its row is removed below.
            if (!IsTrackFormat(QDir(m_strTrackDir).filePath(strName), nSeconds))
                continue;
            track.nSeconds = nSeconds;
            const auto old = m_mapTracks.find(strName);
            // Tracks already listed keep their check; new ones start unchecked.
            track.bChecked = old != m_mapTracks.end() && old->second.bChecked;
        }
        mapNew.insert_or_assign(strName, track);
    }

    // The checked totals are rebuilt from scratch, counting only rows that end up in the grid.
    m_nCheckedCount = 0;
    m_nCheckedSeconds = 0;
    m_nCheckedBytes = 0;
    bool bChanged = false;
    const auto countChecked = [this](const TrackInfo &track) {
        if (!track.bChecked)
            return;
        ++m_nCheckedCount;
        m_nCheckedSeconds += track.nSeconds;
        m_nCheckedBytes += track.nBytes;
    };
    const auto isRecordingRow = [this](const QString &strName) {
        return m_bRecording && strName == m_strRecordingName;
    };

    // Walking backwards means removing a row never shifts a row not yet visited.
    for (int nRow = m_pTrackList->rowCount() - 1; nRow >= 0; --nRow) {
        const QString strName = m_pTrackList->Name(nRow);
        if (strName.isEmpty() || !mapNew.contains(strName))
            m_pTrackList->RemoveTrackRow(nRow);
    }

    // The rows that remain are compared with their previous data. While the recording track grows,
    // it is scrolled into view as its row changes.
    for (int nRow = 0; nRow < m_pTrackList->rowCount(); ++nRow) {
        const QString strName = m_pTrackList->Name(nRow);
        const auto itNew = mapNew.find(strName);
        const auto itOld = m_mapTracks.find(strName);
        if (itNew == mapNew.end() || itOld == m_mapTracks.end())
            continue;
        const TrackInfo &track = itNew->second;
        if (!(track == itOld->second)) {
            m_pTrackList->SetTexts(nRow, RowTextsOf(track));
            bChanged = true;
            if (isRecordingRow(strName))
                ScrollTrackRowIntoView(nRow);
        }
        if (m_pTrackList->IsChecked(nRow) != track.bChecked) {
            m_pTrackList->SetChecked(nRow, track.bChecked);
            bChanged = true;
        }
        countChecked(track);
    }

    // New tracks are added at the end in name order; the Sort below moves them into place when a
    // sort order is set.
    for (const QString &strName : setNewNames) {
        const auto itNew = mapNew.find(strName);
        if (itNew == mapNew.end())
            continue;
        m_pTrackList->AppendRow(RowTextsOf(itNew->second), itNew->second.bChecked);
        countChecked(itNew->second);
        bChanged = true;
        if (isRecordingRow(strName))
            ScrollTrackRowIntoView(m_pTrackList->rowCount() - 1);
    }

    // The header row counts as a row of the grid: with exactly as many rows as fit, one is
    // hidden behind it.
    const int nHidden = m_pTrackList->rowCount() + 1 - VisibleTrackRows();
    // With 20 rows and 15 visible, nHidden is 20 + 1 - 15 = 6, giving a range of 0 to 5. With 14
    // rows, it is 0 and the bar is hidden.
    if (nHidden < 1) {
        m_pScrollFiles->setRange(0, 1);
        m_pScrollFiles->hide();
    } else {
        m_pScrollFiles->setRange(0, nHidden - 1);
        m_pScrollFiles->show();
        m_pScrollFiles->update();
    }

    // The sort looks up sizes and times in the new listing, so new tracks sort in at once.
    m_mapTracks = std::move(mapNew);
    // A changed row may now belong elsewhere, so the list is sorted again. The recording track is
    // then selected again, because the sort can move it.
    if (bChanged && m_pTrackList->GetSortOrder()) {
        m_pTrackList->Sort();
        if (m_bRecording)
            SelectTrackRow(m_strRecordingName);
    }
    m_bUpdatingTrackList = false;
}

int TMainWindow::VisibleTrackRows() const
{
    // A header not yet shown has no real height, so its size hint is used. With a grid of 200 px
    // and a header of 24 px, (200 - 24) / 18 gives 9 rows, and a partly shown row does not count.
    const int nHeaderHeight = m_pGridFiles->horizontalHeader()->isVisible()
        ? m_pGridFiles->horizontalHeader()->height()
        : m_pGridFiles->horizontalHeader()->sizeHint().height();
    return (m_pGridFiles->height() - nHeaderHeight)
        / m_pGridFiles->verticalHeader()->defaultSectionSize();
}

void TMainWindow::ScrollTrackRowIntoView(int nRow)
{
    // With 9 rows visible, a top of 0 and row 12, the top becomes 12 + 1 - 9 = 4, so rows 4 to 12
    // show. A row above the top becomes the top itself.
    const int nVisible = VisibleTrackRows();
    // The scroll position is the first row shown.
    if (m_pScrollFiles->value() < nRow + 1 - nVisible)
        m_pScrollFiles->setValue(nRow + 1 - nVisible);
    else if (nRow < m_pScrollFiles->value())
        m_pScrollFiles->setValue(nRow);
    m_pGridFiles->setCurrentIndex(m_pTrackList->index(nRow, TTrackListModel::colmTrackNames));
}

void TMainWindow::SelectTrackRow(const QString &strName)
{
    const int nRow = m_pTrackList->FindRow(strName);
    if (nRow >= 0)
        ScrollTrackRowIntoView(nRow);
}

void TMainWindow::gridFilesCheckBoxClick(int nRow, bool bChecked)
{
    // Only the stored flag changes. The checked totals are recounted only by UpdateTrackList.
    const auto it = m_mapTracks.find(m_pTrackList->Name(nRow));
    if (it != m_mapTracks.end())
        it->second.bChecked = bChecked;
    UpdateControls();
}

int TMainWindow::gridFilesRawCompare(
    int nColumn, const QString &strName1, const QString &strName2) const
{
    const auto it1 = m_mapTracks.find(strName1);
    const auto it2 = m_mapTracks.find(strName2);
    // A name missing from the listing, or a column other than size or the two times, compares as
    // equal (0).
    if (it1 == m_mapTracks.end() || it2 == m_mapTracks.end())
        return 0;
    switch (nColumn) {
    case TTrackListModel::colmTrackSize:
        return CompareValues(it1->second.nBytes, it2->second.nBytes);
    case TTrackListModel::colmCreated:
        return CompareValues(it1->second.dtCreated, it2->second.dtCreated);
    case TTrackListModel::colmModified:
        return CompareValues(it1->second.dtModified, it2->second.dtModified);
    default:
        return 0;
    }
}

void TMainWindow::gridFilesRowMoved(int /*nFrom*/, int nTo)
{
    // A row moved by hand breaks any order, so the sort order is dropped and the moved row becomes
    // current.
    m_pTrackList->SetSortOrder(std::nullopt);
    m_pGridFiles->setCurrentIndex(m_pTrackList->index(nTo, TTrackListModel::colmTrackNames));
}

void TMainWindow::gridFilesClickCell(int nRow, int nColumn)
{
    // Rows count from 0; -1 is the header. The header's first cell drops the sort order; the
    // others sort by their column, the same one again the other way round.
    if (nRow >= 0)
        return;
    if (nColumn == TTrackListModel::colmFixed) {
        m_pTrackList->SetSortOrder(std::nullopt);
        return;
    }
    // The first click on a column sorts it ascending, the second descending, and the third
    // ascending again.
    TTrackListModel::SortOrder sortOrder { nColumn, Qt::AscendingOrder };
    const auto &current = m_pTrackList->GetSortOrder();
    if (current && current->nColumn == nColumn && current->order == Qt::AscendingOrder)
        sortOrder.order = Qt::DescendingOrder;
    m_pTrackList->SetSortOrder(sortOrder);
    m_pTrackList->Sort();
}

void TMainWindow::gridFilesRightClickCell(int nRow)
{
    m_pGridFiles->setCurrentIndex(m_pTrackList->index(nRow, TTrackListModel::colmTrackNames));
}

void TMainWindow::gridFilesSelectionChanged()
{
    // Rows the list update removes or selects are no choice of the user's.
    if (!m_bUpdatingTrackList)
        UpdateControls();
}

void TMainWindow::gridFilesTopLeftChanged()
{
    // Setting a scroll bar to the value it already has emits no valueChanged, so these two slots
    // stop after one round.
    m_pScrollFiles->setValue(m_pGridFiles->verticalScrollBar()->value());
}

void TMainWindow::scrollFilesChange()
{
    try {
        m_pGridFiles->verticalScrollBar()->setValue(m_pScrollFiles->value());
    } catch (const std::exception &error) {
        ZLog(2, "TMainWindow::scrollFilesChange", "scrollFilesChange Exception: %s", error.what());
    } catch (...) {
        ZLog(2, "TMainWindow::scrollFilesChange", "scrollFilesChange Exception");
    }
}

// A moved splitter changes the grid's height, and UpdateControls runs after it.
void TMainWindow::glSplitter1Moved()
{
    UpdateControls();
}
