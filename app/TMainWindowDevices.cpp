// The recording devices, their source lines, the input level and monitoring.

#include "app/TMainWindow.h"
#include "engine/base/UtilFuncsFolders.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/UtilFuncsMixer.h"
#include "engine/base/ZLog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTimer>

#include <exception>
#include <utility>

namespace {

// Every row of both device lists is 13 pixels high, whatever the font.
constexpr int s_nItemHeight = 13;
constexpr int s_nTextIndent = 4;
const QColor s_grayFace(234, 234, 234);

// Draws every item of a combo box list through the main window's handler.
class NameItemDelegate : public QStyledItemDelegate
{
public:
    using DrawItem = std::function<void(
        QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index)>;

    NameItemDelegate(QObject *pOwner, DrawItem fnDrawItem)
        : QStyledItemDelegate(pOwner)
        , m_fnDrawItem(std::move(fnDrawItem))
    { }

    // All drawing is handed to the window's handler, so the base delegate paints nothing.
    void paint(QPainter *pPainter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        m_fnDrawItem(*pPainter, option, index);
    }

    [[nodiscard]] QSize sizeHint(
        const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), s_nItemHeight };
    }

private:
    DrawItem m_fnDrawItem;
};

// Gives the name at a list position, or an empty name for a negative or too large position. This
// is how a combo row maps to its name, since each combo is filled from its vector in the same
// order.
template <class TNames> std::wstring NameAt(const TNames &vNames, int nPosition)
{
    if (nPosition < 0 || static_cast<std::size_t>(nPosition) >= vNames.size())
        return {};
    return vNames[static_cast<std::size_t>(nPosition)];
}

// Matches "wave", "mix" or "hear" anywhere in the name, ignoring case.
bool IsDefaultLineName(const std::wstring &strName)
{
    const QString strLower = QString::fromStdWString(strName).toLower();
    return strLower.contains(QStringLiteral("wave")) || strLower.contains(QStringLiteral("mix"))
        || strLower.contains(QStringLiteral("hear"));
}

} // namespace

std::wstring TMainWindow::GetDeviceName(int nPosition) const
{
    return NameAt(m_vDeviceNames, nPosition);
}

std::wstring TMainWindow::GetSourceName(int nPosition) const
{
    return NameAt(m_vSourceNames, nPosition);
}

void TMainWindow::SetDefaultFolders()
{
    const QString strDocuments = UtilFuncs::GetMyDocumentsFolder();
    m_strImportTrackInitDir = strDocuments;
    // With no documents folder, the current directory holds the track folder. The import folder
    // then stays empty.
    const QString strBase = strDocuments.isEmpty() ? QDir::currentPath() : strDocuments;
    m_strTrackDir = QDir(strBase).filePath(QStringLiteral("KorvantelTracks"));
    if (!QFileInfo(m_strTrackDir).isDir())
        (void)QDir().mkdir(m_strTrackDir);
}

void TMainWindow::ListAudioDevices()
{
    m_vDeviceNames.clear();
    m_pCbxAudioDevices->clear();
    // A failing device query is only logged. The combo then gets whatever names the vector already
    // holds, possibly none.
    try {
        UtilFuncs::GetAudioDeviceNames(m_vDeviceNames);
    } catch (const std::exception &error) {
        ZLog(2, "TMainWindow::TMainWindow", "GetAudioDeviceNames Exception: %s", error.what());
    } catch (...) {
        ZLog(2, "TMainWindow::TMainWindow", "GetAudioDeviceNames Exception");
    }
    for (const std::wstring &strName : m_vDeviceNames)
        m_pCbxAudioDevices->addItem(QString::fromStdWString(strName));
    m_pCbxAudioDevices->setCurrentIndex(0);
}

void TMainWindow::FillSourceLines()
{
    m_pCbxAudioSources->clear();
    m_vSourceNames.clear();
    try {
        const int nDevice =
            UtilFuncs::GetWaveInDeviceId(GetDeviceName(m_pCbxAudioDevices->currentIndex()));
        // If this throws partway through, the source list keeps the lines added so far and no
        // default is selected.
        UtilFuncs::GetDeviceSourceNames(nDevice, m_vSourceNames);
        // The last line whose name holds "wave", "mix" or "hear" is the default.
        int nDefault = 0;
        // For lines "Microphone", "Stereo Mix" and "What U Hear", the default is 2, the last
        // match. With no match it stays 0.
        for (std::size_t i = 0; i < m_vSourceNames.size(); ++i) {
            if (IsDefaultLineName(m_vSourceNames[i]))
                nDefault = static_cast<int>(i);
            m_pCbxAudioSources->addItem(QString::fromStdWString(m_vSourceNames[i]));
        }
        m_pCbxAudioSources->setCurrentIndex(nDefault);
    } catch (const std::exception &error) {
        ZLog(2, "TMainWindow::FillSourceLines", "FillSourceLines Exception: %s", error.what());
    } catch (...) {
        ZLog(2, "TMainWindow::FillSourceLines", "FillSourceLines Exception");
    }
}

void TMainWindow::cbxAudioDevicesChange()
{
    // While recording, the recorder keeps its old device. Only the source lines and mixer settings
    // follow the new choice.
    if (!m_bRecording) {
        StopMonitoring();
        StartMonitoring();
    }
    FillSourceLines();
    // Unmutes and selects the new default line and applies the slider's level to it.
    cbxAudioSourcesChange();
}

void TMainWindow::cbxAudioSourcesChange()
{
    try {
        const std::wstring strDevice = GetDeviceName(m_pCbxAudioDevices->currentIndex());
        const std::wstring strLine = GetSourceName(m_pCbxAudioSources->currentIndex());
        // The line is unmuted before it is selected. The level is then set on that line.
        UtilFuncs::UnMuteInput(strDevice, strLine);
        UtilFuncs::SelectInput(strDevice, strLine);
        InputLevelChange();
    } catch (const std::exception &error) {
        ZLog(2, "TMainWindow::cbxAudioSourcesChange", "cbxAudioSourcesChange Exception: %s",
            error.what());
    } catch (...) {
        ZLog(2, "TMainWindow::cbxAudioSourcesChange", "cbxAudioSourcesChange Exception");
    }
    // Runs even when the mixer calls threw.
    UpdateControls();
}

void TMainWindow::InstallNameDrawing()
{
    // Each delegate is parented to its combo box, and its lambda calls back into this window.
    m_pCbxAudioDevices->setItemDelegate(new NameItemDelegate(m_pCbxAudioDevices,
        [this](QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) {
            cbxAudioDevicesDrawItem(painter, option, index);
        }));
    m_pCbxAudioSources->setItemDelegate(new NameItemDelegate(m_pCbxAudioSources,
        [this](QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) {
            cbxAudioSourcesDrawItem(painter, option, index);
        }));
}

void TMainWindow::cbxAudioDevicesDrawItem(
    QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    DrawNameItem(painter, option, GetDeviceName(index.row()));
}

void TMainWindow::cbxAudioSourcesDrawItem(
    QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    DrawNameItem(painter, option, GetSourceName(index.row()));
}

void TMainWindow::DrawNameItem(
    QPainter &painter, const QStyleOptionViewItem &option, const std::wstring &strName) const
{
    const QStyle::State state = option.state;
    QColor background = Qt::white;
    QColor text = option.palette.color(QPalette::Active, QPalette::Text);
    // Selected, focused and hovered rows all get the highlight colours. Disabled rows are drawn
    // grey on a light face.
    if (state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) {
        background = option.palette.color(QPalette::Active, QPalette::Highlight);
        text = option.palette.color(QPalette::Active, QPalette::HighlightedText);
    } else if (!(state & QStyle::State_Enabled)) {
        background = s_grayFace;
        text = Qt::gray;
    }
    // Saving and restoring keeps this pen and font out of later painting with the same painter.
    painter.save();
    painter.fillRect(option.rect, background);
    const QRect textRect = option.rect.adjusted(s_nTextIndent, 0, 0, 0);
    painter.setPen(text);
    painter.setFont(option.font);
    // The name starts 4 pixels in and is cut with an ellipsis to fit the row.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        option.fontMetrics.elidedText(
            QString::fromStdWString(strName), Qt::ElideRight, textRect.width()));
    painter.restore();
}

void TMainWindow::StartMonitoring()
{
    // The timer is held off while the recorder opens, then started again whether or not the open
    // succeeded.
    m_pUpdateTimer->stop();
    (void)OpenRecorder();
    m_pUpdateTimer->start();
}

bool TMainWindow::OpenRecorder()
{
    // With no recorder object, nothing opens and no error is shown.
    if (!m_pWaverIn)
        return false;
    const int nDevice =
        UtilFuncs::GetWaveInDeviceId(GetDeviceName(m_pCbxAudioDevices->currentIndex()));
    QString strError;
    if (!m_pWaverIn->StartRecording(strError, nDevice))
        return true;
    // The error is HTML-escaped because the notification box renders HTML.
    UtilFuncs::ShowNotification(this, strError.toHtmlEscaped(), QStringLiteral("Notification"));
    return false;
}

void TMainWindow::StopMonitoring()
{
    m_pUpdateTimer->stop();
    // The recording state is cleared before the recorder stops. The buffer handler then runs once
    // more and sees no recording in progress. The update timer stays stopped until
    // StartMonitoring.
    m_strRecordingName.clear();
    m_nBytesWritten = 0;
    m_bRecording = false;
    if (m_pWaverIn)
        m_pWaverIn->StopRecording();
    OnWaverInBufferReady();
}

void TMainWindow::InputLevelChange()
{
    const int nLevel = m_pInputLevel->value();
    // The label changes before the mixer call, so it shows the slider value even when setting the
    // level fails.
    m_pLblLevelValue->setText(QString::number(nLevel) + QLatin1Char('%'));
    try {
        UtilFuncs::SetInputLevel(GetDeviceName(m_pCbxAudioDevices->currentIndex()),
            GetSourceName(m_pCbxAudioSources->currentIndex()), nLevel);
    } catch (const std::exception &error) {
        ZLog(2, "TMainWindow::InputLevelChange", "InputLevelChange Exception: %s", error.what());
    } catch (...) {
        ZLog(2, "TMainWindow::InputLevelChange", "InputLevelChange Exception");
    }
}
