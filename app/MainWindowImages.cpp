/*
 * Supplies the main window's button icons. Index 0 is drawn here, and every other valid index
 * comes from the given style's standard icons through a fixed table.
 */
#include "app/MainWindowImages.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <array>

namespace {

constexpr int s_nImageSize = 16;
constexpr int s_nRecordImage = 0;

// A red dot: no standard image says "record".
QIcon RecordImage()
{
    QPixmap pixmap(s_nImageSize, s_nImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(128, 0, 0));
    painter.setBrush(QColor(220, 0, 0));
    // A circle 11 pixels wide, with a 2.5-pixel margin on each side of the 16-pixel image.
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

const std::array<QStyle::StandardPixmap, 14> s_aStandardImages = {
    QStyle::SP_MediaPlay, // record: drawn by RecordImage
    QStyle::SP_MediaStop,
    QStyle::SP_TrashIcon,
    QStyle::SP_DialogDiscardButton,
    QStyle::SP_DialogResetButton,
    QStyle::SP_DialogApplyButton,
    QStyle::SP_DialogCancelButton,
    QStyle::SP_MediaPlay,
    QStyle::SP_FileDialogDetailedView,
    QStyle::SP_DriveCDIcon,
    QStyle::SP_DialogOpenButton,
    QStyle::SP_DialogSaveButton,
    QStyle::SP_FileDialogContentsView,
    QStyle::SP_MediaPause,
};

} // namespace

namespace MainWindowImages {

QIcon ButtonImage(const QStyle &style, int nIndex)
{
    // Checked before the range test, so index 0 never reaches its table entry.
    if (nIndex == s_nRecordImage)
        return RecordImage();
    // Valid indexes run from 0 to 13, the table's 14 entries.
    if (nIndex < 0 || nIndex >= static_cast<int>(s_aStandardImages.size()))
        return {};
    return style.standardIcon(s_aStandardImages[static_cast<std::size_t>(nIndex)]);
}

} // namespace MainWindowImages
