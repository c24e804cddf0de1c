// The window's settings and its close.

#include "app/TMainWindow.h"
#include "engine/base/ZLog.h"
#include "platform/settings/ComponentStateStore.h"
#include "platform/settings/RegistrySettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSplitter>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString s_strSettings = QStringLiteral("Settings");
const QString s_strOptions = QStringLiteral("Options");
const QString s_strMainWindowSettings = QStringLiteral("MainWindowSettings");
const QString s_strPanel1Height = QStringLiteral("Panel1.Height");

// Reads window-state values one after another. A value that is missing keeps the caller's
// default; the first value that is there but cannot be read ends the reading: it and every
// later value keep their defaults.
class SettingsReader
{
public:
    // A missing value leaves strValue as the caller set it; false means this or an earlier value
    // ended the reading.
    bool String(const QString &strSection, const QString &strName, QString &strValue)
    {
        const auto text = Read(strSection, strName);
        if (m_bFailed)
            return false;
        if (text)
            strValue = *text;
        return true;
    }

    bool Integer(const QString &strSection, const QString &strName, int &nValue)
    {
        const auto text = Read(strSection, strName);
        if (m_bFailed)
            return false;
        if (!text)
            return true;
        bool bNumber = false;
        // Blanks around the number are allowed: " 75 " reads as 75, while "7a" ends the reading
        // and leaves nValue at its default.
        const int nRead = text->trimmed().toInt(&bNumber, 10);
        if (!bNumber)
            return Fail(strName);
        nValue = nRead;
        return true;
    }

    bool Bool(const QString &strSection, const QString &strName, bool &bValue)
    {
        // The caller's default goes in as 0 or 1; any stored number other than 0 reads as true, so
        // "2" gives true.
        int nValue = bValue ? 1 : 0;
        if (!Integer(strSection, strName, nValue))
            return false;
        bValue = nValue != 0;
        return true;
    }

private:
    // The stored text; nothing when the value is missing or the reading has ended.
    std::optional<QString> Read(const QString &strSection, const QString &strName)
    {
        if (m_bFailed)
            return std::nullopt;
        const auto value = m_key.Read(strSection, strName);
        if (!value)
            return std::nullopt;
        // A value stored in some other form than text counts as unreadable, like a bad number.
        if (!value->IsText()) {
            Fail(strName);
            return std::nullopt;
        }
        return value->strValue;
    }

    bool Fail(const QString &strName)
    {
        ZLog(2, "TMainWindow::TMainWindow", "Read settings Exception: %s",
            strName.toStdString().c_str());
        // From here on Read returns nothing and every getter returns false, so the caller's chain
        // of reads stops.
        m_bFailed = true;
        return false;
    }

    RegistrySettings m_key = RegistrySettings::ProgramKey();
    bool m_bFailed = false;
};

} // namespace

// Values are read in a fixed order, and each one is applied before the next is read, so a failure
// keeps what came before and stops at the bad value.
void TMainWindow::ReadSettings()
{
    SettingsReader reader;
    ZLog(0, "TMainWindow::TMainWindow", "Read settings 0");
    int nLevel = 50;
    if (!reader.Integer(s_strSettings, QStringLiteral("InputLevel"), nLevel))
        return;
    // A stored level outside 0..100 is held to it: 150 becomes 100.
    m_pInputLevel->setValue(std::clamp(nLevel, 0, 100));
    bool bAutoReduce = false;
    if (!reader.Bool(s_strSettings, QStringLiteral("AutoReduceLevel"), bAutoReduce))
        return;
    m_pCkbAutoSetLevel->setChecked(bAutoReduce);

    ZLog(0, "TMainWindow::TMainWindow", "Read settings 1");
    int nDevice = -1;
    if (!reader.Integer(s_strSettings, QStringLiteral("AudioDevice"), nDevice))
        return;
    // An index outside the device list, such as the default -1, leaves the selection alone.
    if (nDevice >= 0 && nDevice < m_pCbxAudioDevices->count()) {
        m_pCbxAudioDevices->setCurrentIndex(nDevice);
        // FillSourceLines runs for the restored device before the stored source index is checked
        // against the source list's count.
        FillSourceLines();
    }
    ZLog(0, "TMainWindow::TMainWindow", "Read settings 2");
    int nSource = -1;
    if (!reader.Integer(s_strSettings, QStringLiteral("AudioSource"), nSource))
        return;
    if (nSource >= 0 && nSource < m_pCbxAudioSources->count())
        m_pCbxAudioSources->setCurrentIndex(nSource);

    ZLog(0, "TMainWindow::TMainWindow", "Read settings 3");
    QString strTrackDir = m_strTrackDir;
    if (!reader.String(s_strOptions, QStringLiteral("TrackDir"), strTrackDir))
        return;
    m_strTrackDir = strTrackDir;
    QString strImportDir = m_strImportTrackInitDir;
    if (!reader.String(s_strSettings, QStringLiteral("ImportTrackInitDir"), strImportDir))
        return;
    m_strImportTrackInitDir = strImportDir;
    ZLog(0, "TMainWindow::TMainWindow", "Read settings 4");
    int nTargetPercent = 90;
    if (!reader.Integer(s_strOptions, QStringLiteral("TargetPercent"), nTargetPercent))
        return;
    // The value is stored as read, without a range check; TargetThreshold and ScopePaint clamp
    // what they derive from it.
    m_nTargetPercent = nTargetPercent;
}

void TMainWindow::RestorePanelHeight()
{
    // -1 when nothing is stored.
    m_nStoredPanel1Height =
        ComponentStateStore(s_strMainWindowSettings).ReadInteger(s_strPanel1Height, -1);
}

void TMainWindow::WriteSettings()
{
    // Device and source indices go out as text, which Integer in ReadSettings parses back; the -1
    // of an empty combo box is ignored on the next read.
    const ComponentStateStore settings(s_strSettings);
    const ComponentStateStore options(s_strOptions);
    // A write that fails ends the writing; the window closes all the same.
    const bool bWritten =
        settings.WriteInteger(QStringLiteral("InputLevel"), m_pInputLevel->value())
        && settings.WriteBool(QStringLiteral("AutoReduceLevel"), m_pCkbAutoSetLevel->isChecked())
        && settings.WriteString(
            QStringLiteral("AudioDevice"), QString::number(m_pCbxAudioDevices->currentIndex()))
        && settings.WriteString(
            QStringLiteral("AudioSource"), QString::number(m_pCbxAudioSources->currentIndex()))
        && settings.WriteString(QStringLiteral("ImportTrackInitDir"), m_strImportTrackInitDir)
        && options.WriteString(QStringLiteral("TrackDir"), m_strTrackDir)
        && options.WriteInteger(QStringLiteral("TargetPercent"), m_nTargetPercent);
    // The panel height goes to its own store whether or not the other writes succeeded.
    if (!bWritten)
        ZLog(2, "TMainWindow::FormClose", "Write settings failed");
    (void)ComponentStateStore(s_strMainWindowSettings)
        .WriteInteger(s_strPanel1Height, m_pPanel1->height());
}

bool TMainWindow::IsEditorWindow(const QWidget *pWindow) const
{
    // Matched by address alone; an entry whose editor is gone holds null and matches only a null
    // window.
    return std::any_of(m_vEditors.begin(), m_vEditors.end(),
        [pWindow](const OpenEditor &editor) { return editor.pWindow == pWindow; });
}

void TMainWindow::AddEditorWindow(
    QWidget *pEditor, EditorCloseQuery fnCloseQuery, EditorCloseCancelled fnCloseCancelled)
{
    // Entries whose editor has been destroyed are dropped first, so the list does not grow with
    // every editor opened and closed.
    std::erase_if(m_vEditors, [](const OpenEditor &editor) { return editor.pWindow.isNull(); });
    m_vEditors.push_back({ pEditor, std::move(fnCloseQuery), std::move(fnCloseCancelled) });
}

bool TMainWindow::FormCloseQuery()
{
    // A copy: an editor asked may close itself or open another one.
    const std::vector<OpenEditor> vEditors = m_vEditors;
    // Editors are asked in the order they were added: with editors A, B and C, if A agrees and B
    // refuses, A hears the cancel and C is never asked.
    for (auto it = vEditors.begin(); it != vEditors.end(); ++it) {
        // An editor already destroyed counts as agreeing.
        if (it->pWindow.isNull() || it->fnCloseQuery(this))
            continue;
        // An editor that saved for closing is back in use.
        for (auto agreed = vEditors.begin(); agreed != it; ++agreed)
            if (!agreed->pWindow.isNull() && agreed->fnCloseCancelled)
                agreed->fnCloseCancelled();
        return false;
    }
    return true;
}

void TMainWindow::FormClose()
{
    // Monitoring is stopped first; the settings are then taken from the controls as they stand.
    StopMonitoring();
    WriteSettings();
}
