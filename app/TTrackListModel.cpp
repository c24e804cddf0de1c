/*
 * Holds the track table's rows for a Qt item view, each row being its display texts and a check
 * flag. The view reads cells through data and headerData and toggles the check column through
 * setData. Dragging reorders rows: dropMimeData turns the drop into MoveTrackRow, and
 * CheckBoxClicked and RowMoved report what the user did. The owner edits rows with AppendRow,
 * SetTexts, SetChecked and RemoveTrackRow, picks a column with SetSortOrder and applies it with
 * Sort. Size and date columns are compared through the RawCompare callback by track name, and the
 * others by their text.
 */
#include "app/TTrackListModel.h"

#include <QMimeData>

#include <algorithm>
#include <utility>

namespace {

// A drag carries only a row number under this private type, so drops of any other data are
// refused.
const QString s_strRowMimeType = QStringLiteral("application/x-korvantel-track-row");

} // namespace

// The callback may be empty; Compare then treats the size and date columns as equal.
TTrackListModel::TTrackListModel(RawCompare fnRawCompare, QObject *pOwner)
    : QAbstractTableModel(pOwner)
    , m_fnRawCompare(std::move(fnRawCompare))
{ }

int TTrackListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vRows.size());
}

int TTrackListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The check column's Y or N is used only when sorting; data shows that column through its check
// state instead.
QString TTrackListModel::CellText(const Row &row, int nColumn)
{
    switch (nColumn) {
    case colmChecks:
        return row.bChecked ? QStringLiteral("Y") : QStringLiteral("N");
    case colmTrackNames:
        return row.texts.strName;
    case colmTrackLength:
        return row.texts.strLength;
    case colmTrackSize:
        return row.texts.strSize;
    case colmCreated:
        return row.texts.strCreated;
    case colmModified:
        return row.texts.strModified;
    default:
        return {};
    }
}

QVariant TTrackListModel::data(const QModelIndex &index, int nRole) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_vRows[static_cast<std::size_t>(index.row())];
    if (index.column() == colmChecks)
        return nRole == Qt::CheckStateRole ? QVariant(row.bChecked ? Qt::Checked : Qt::Unchecked)
                                           : QVariant();
    if (nRole == Qt::DisplayRole && index.column() != colmFixed)
        return CellText(row, index.column());
    return {};
}

QVariant TTrackListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(nSection, orientation, nRole);
    switch (nSection) {
    case colmTrackNames:
        return QStringLiteral("Track Name");
    case colmTrackLength:
        return QStringLiteral("Length");
    case colmTrackSize:
        return QStringLiteral("Size");
    case colmCreated:
        return QStringLiteral("Created");
    case colmModified:
        return QStringLiteral("Modified");
    default:
        return QString();
    }
}

Qt::ItemFlags TTrackListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == colmChecks)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TTrackListModel::setData(const QModelIndex &index, const QVariant &value, int nRole)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != colmChecks
        || nRole != Qt::CheckStateRole)
        return false;
    // Any state other than Qt::Checked, partial included, clears the flag.
    const bool bChecked = value.value<Qt::CheckState>() == Qt::Checked;
    SetChecked(index.row(), bChecked);
    // Emitted after the row has changed, so a listener sees the new state.
    emit CheckBoxClicked(index.row(), bChecked);
    return true;
}

Qt::DropActions TTrackListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList TTrackListModel::mimeTypes() const
{
    return { s_strRowMimeType };
}

QMimeData *TTrackListModel::mimeData(const QModelIndexList &vIndexes) const
{
    if (vIndexes.isEmpty())
        return nullptr;
    auto *pData = new QMimeData;
    // Only the first index's row is carried, so a drag moves one row.
    pData->setData(s_strRowMimeType, QByteArray::number(vIndexes.front().row()));
    return pData;
}

bool TTrackListModel::dropMimeData(const QMimeData *pData, Qt::DropAction action, int nRow,
    int /*nColumn*/, const QModelIndex &parent)
{
    if (!pData || action != Qt::MoveAction || !pData->hasFormat(s_strRowMimeType))
        return false;
    bool bNumber = false;
    const int nFrom = pData->data(s_strRowMimeType).toInt(&bNumber);
    if (!bNumber || nFrom < 0 || nFrom >= rowCount())
        return false;
    int nTo = nRow;
    // With no row given, a drop on an item inserts before that item and a drop elsewhere appends.
    if (nTo < 0)
        nTo = parent.isValid() ? parent.row() : rowCount();
    nTo = std::clamp(nTo, 0, rowCount());
    // This is the row's place after removal: moving from 1 to 4 in five rows lands it at 3.
    // Dropping it on its own place or just below changes nothing.
    const int nNewRow = nTo > nFrom ? nTo - 1 : nTo;
    if (nNewRow == nFrom)
        return false;
    MoveTrackRow(nFrom, nTo);
    emit RowMoved(nFrom, nNewRow);
    // False even after the move, so the drag is not reported as an accepted move; otherwise the
    // view could remove the source row itself.
    return false;
}

QString TTrackListModel::Name(int nRow) const
{
    if (nRow < 0 || nRow >= rowCount())
        return {};
    return m_vRows[static_cast<std::size_t>(nRow)].texts.strName;
}

bool TTrackListModel::IsChecked(int nRow) const
{
    return nRow >= 0 && nRow < rowCount() && m_vRows[static_cast<std::size_t>(nRow)].bChecked;
}

int TTrackListModel::FindRow(const QString &strName) const
{
    const auto it = std::find_if(m_vRows.cbegin(), m_vRows.cend(),
        [&](const Row &row) { return row.texts.strName == strName; });
    // Gives the first row with exactly that name, or -1.
    return it == m_vRows.cend() ? -1 : static_cast<int>(it - m_vRows.cbegin());
}

void TTrackListModel::SetTexts(int nRow, const RowTexts &texts)
{
    if (nRow < 0 || nRow >= rowCount())
        return;
    m_vRows[static_cast<std::size_t>(nRow)].texts = texts;
    // Only the text columns from colmTrackNames to colmModified are reported changed.
    emit dataChanged(index(nRow, colmTrackNames), index(nRow, colmModified));
}

void TTrackListModel::SetChecked(int nRow, bool bChecked)
{
    if (nRow < 0 || nRow >= rowCount())
        return;
    m_vRows[static_cast<std::size_t>(nRow)].bChecked = bChecked;
    emit dataChanged(index(nRow, colmChecks), index(nRow, colmChecks), { Qt::CheckStateRole });
}

void TTrackListModel::AppendRow(const RowTexts &texts, bool bChecked)
{
    const int nRow = rowCount();
    beginInsertRows({}, nRow, nRow);
    m_vRows.push_back({ texts, bChecked });
    endInsertRows();
}

void TTrackListModel::RemoveTrackRow(int nRow)
{
    if (nRow < 0 || nRow >= rowCount())
        return;
    beginRemoveRows({}, nRow, nRow);
    m_vRows.erase(m_vRows.begin() + nRow);
    endRemoveRows();
}

void TTrackListModel::MoveTrackRow(int nFrom, int nTo)
{
    // nTo is an insertion point counted before removal, as beginMoveRows expects. An nTo of nFrom
    // or nFrom + 1 would leave the order unchanged, and beginMoveRows refuses those moves.
    if (nFrom < 0 || nFrom >= rowCount() || nTo < 0 || nTo > rowCount() || nTo == nFrom
        || nTo == nFrom + 1)
        return;
    beginMoveRows({}, nFrom, nFrom, {}, nTo);
    Row moved = std::move(m_vRows[static_cast<std::size_t>(nFrom)]);
    m_vRows.erase(m_vRows.begin() + nFrom);
    // Moving row 0 to 3 removes it first, so it is inserted at 2.
    m_vRows.insert(m_vRows.begin() + (nTo > nFrom ? nTo - 1 : nTo), std::move(moved));
    endMoveRows();
}

// Only records the order; rows are reordered when Sort is called.
void TTrackListModel::SetSortOrder(const std::optional<SortOrder> &sortOrder)
{
    m_sortOrder = sortOrder;
    emit SortOrderChanged();
}

int TTrackListModel::Compare(int nColumn, const Row &row1, const Row &row2) const
{
    switch (nColumn) {
    case colmTrackSize:
    case colmCreated:
    case colmModified:
        return m_fnRawCompare ? m_fnRawCompare(nColumn, row1.texts.strName, row2.texts.strName) : 0;
    default:
        return QString::localeAwareCompare(CellText(row1, nColumn), CellText(row2, nColumn));
    }
}

void TTrackListModel::Sort()
{
    if (!m_sortOrder)
        return;
    const SortOrder sortOrder = *m_sortOrder;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken before the rows move, while the indexes still point at the old rows.
    const QModelIndexList vOld = persistentIndexList();
    // Where each row goes, so that the view's persistent indexes (the current row) follow.
    std::vector<std::size_t> vOrder(m_vRows.size());
    for (std::size_t i = 0; i < vOrder.size(); ++i)
        vOrder[i] = i;
    // A stable sort keeps rows that compare equal in their current order, for instance all rows
    // when no callback is set.
    std::stable_sort(vOrder.begin(), vOrder.end(), [&](std::size_t a, std::size_t b) {
        const int nResult = Compare(sortOrder.nColumn, m_vRows[a], m_vRows[b]);
        return sortOrder.order == Qt::AscendingOrder ? nResult < 0 : nResult > 0;
    });
    std::vector<Row> vSorted;
    vSorted.reserve(m_vRows.size());
    std::vector<int> vNewRowOf(m_vRows.size());
    for (std::size_t i = 0; i < vOrder.size(); ++i) {
        // Maps old row to new: sorting B, A, C ascending gives vOrder 1, 0, 2, so old row 0 (B)
        // goes to row 1.
        vNewRowOf[vOrder[i]] = static_cast<int>(i);
        vSorted.push_back(std::move(m_vRows[vOrder[i]]));
    }
    m_vRows = std::move(vSorted);
    QModelIndexList vNew;
    vNew.reserve(vOld.size());
    for (const QModelIndex &old : vOld)
        vNew.push_back(index(vNewRowOf[static_cast<std::size_t>(old.row())], old.column()));
    changePersistentIndexList(vOld, vNew);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
