#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The options: track folder, automatic level target (1 to 100 percent) and the editor's undo
// limit (1 to 25). The caller sets the three values, shows the dialog modally and reads them
// back when it ends with 1 ("OK"); "Cancel", Esc and the window's close give 2. The values are
// copied into the controls on the first showing and back on every close.
// User-interface thread only.
class TOptionsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionsDlg(QWidget *pOwner);

    [[nodiscard]] const QString &TrackDir() const { return m_strTrackDir; }
    void SetTrackDir(const QString &strTrackDir) { m_strTrackDir = strTrackDir; }
    [[nodiscard]] int TargetPercent() const { return m_nTargetPercent; }
    void SetTargetPercent(int nTargetPercent) { m_nTargetPercent = nTargetPercent; }
    [[nodiscard]] int UndoLimit() const { return m_nUndoLimit; }
    void SetUndoLimit(int nUndoLimit) { m_nUndoLimit = nUndoLimit; }

    [[nodiscard]] QLineEdit *DirectoryEdit() const { return m_pDirectoryEdit; }
    [[nodiscard]] QToolButton *DirectoryEditButton() const { return m_pDirectoryButton; }
    [[nodiscard]] QSpinBox *spinTargetPercent() const { return m_pSpinTargetPercent; }
    [[nodiscard]] QSpinBox *spinUndoLimit() const { return m_pSpinUndoLimit; }
    [[nodiscard]] QPushButton *OK() const { return m_pOK; }
    [[nodiscard]] QPushButton *Cancel() const { return m_pCancel; }

    // Before the folder browser opens: a typed folder that does not exist is created (one
    // level; a failure is ignored).
    void DirectoryEditShowDirectoryDialog();

    void done(int nResult) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *pEvent) override;

private:
    void FormShow();
    void FormClose();
    void BrowseForDirectory();

    QString m_strTrackDir;
    int m_nTargetPercent = 0;
    int m_nUndoLimit = 0;
    bool m_bShown = false;

    QLineEdit *m_pDirectoryEdit = nullptr;
    QToolButton *m_pDirectoryButton = nullptr;
    QSpinBox *m_pSpinTargetPercent = nullptr;
    QSpinBox *m_pSpinUndoLimit = nullptr;
    QPushButton *m_pOK = nullptr;
    QPushButton *m_pCancel = nullptr;
};
