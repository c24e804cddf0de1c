#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The rows of the track grid, in the order shown: a check box, the file name, the length, the
// size and the two times, as texts written when the row was last filled. Names are shown as
// plain text. Rows keep the order they were given until they are sorted or moved; the sort
// order, when there is one, is applied again by Sort. User-interface thread only.
class TTrackListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        colmFixed = 0,
        colmChecks = 1,
        colmTrackNames = 2,
        colmTrackLength = 3,
        colmTrackSize = 4,
        colmCreated = 5,
        colmModified = 6,
        ColumnCount = 7,
    };

    // The texts of columns 2 to 6.
    struct RowTexts
    {
        QString strName;
        QString strLength;
        QString strSize;
        QString strCreated;
        QString strModified;
    };

    struct SortOrder
    {
        int nColumn = colmTrackNames;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    // Compares two rows by their names for a column sorted raw: 1, -1 or 0.
    using RawCompare =
        std::function<int(int nColumn, const QString &strName1, const QString &strName2)>;

    explicit TTrackListModel(RawCompare fnRawCompare, QObject *pOwner = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int nRole) const override;
    [[nodiscard]] QVariant headerData(
        int nSection, Qt::Orientation orientation, int nRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int nRole) override;

    // Whole rows are dragged to another place.
    [[nodiscard]] Qt::DropActions supportedDropActions() const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData *mimeData(const QModelIndexList &vIndexes) const override;
    // Moves the dragged row itself and returns false, so that the view removes nothing.
    bool dropMimeData(const QMimeData *pData, Qt::DropAction action, int nRow, int nColumn,
        const QModelIndex &parent) override;

    [[nodiscard]] QString Name(int nRow) const;
    [[nodiscard]] bool IsChecked(int nRow) const;
    // The first row of exactly that name, or -1.
    [[nodiscard]] int FindRow(const QString &strName) const;

    void SetTexts(int nRow, const RowTexts &texts);
    void SetChecked(int nRow, bool bChecked);
    void AppendRow(const RowTexts &texts, bool bChecked);
    void RemoveTrackRow(int nRow);
    // The row at nFrom goes before the row now at nTo (rowCount() for the end).
    void MoveTrackRow(int nFrom, int nTo);

    [[nodiscard]] const std::optional<SortOrder> &GetSortOrder() const { return m_sortOrder; }
    void SetSortOrder(const std::optional<SortOrder> &sortOrder);
    // Sorts the rows by the sort order; nothing without one. Equal rows keep their order.
    void Sort();

signals:
    // The user clicked a row's check box.
    void CheckBoxClicked(int nRow, bool bChecked);
    // The user dragged a row from nFrom; it is now at nTo.
    void RowMoved(int nFrom, int nTo);
    void SortOrderChanged();

private:
    struct Row
    {
        RowTexts texts;
        bool bChecked = false;
    };

    [[nodiscard]] static QString CellText(const Row &row, int nColumn);
    [[nodiscard]] int Compare(int nColumn, const Row &row1, const Row &row2) const;

    std::vector<Row> m_vRows;
    std::optional<SortOrder> m_sortOrder = SortOrder {};
    RawCompare m_fnRawCompare;
};
