#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a track's new name, starting from its current one. "OK" accepts a name free of
// / \ : * ? " < > | (an empty one too) and ends with 1; a name holding any of them is refused
// with a notification and the dialog stays open. "Cancel", Esc and the window's close give 2
// and leave the new name empty. User-interface thread only.
class TRenameTrackDlg : public QDialog
{
    Q_OBJECT

public:
    TRenameTrackDlg(QWidget *pOwner, const QString &strCurrentName);

    // Set when the dialog ended with 1.
    [[nodiscard]] const QString &NewName() const { return m_strNewName; }

    [[nodiscard]] QLineEdit *editTrackName() const { return m_pEditTrackName; }
    [[nodiscard]] QLabel *Label1() const { return m_pLabel1; }
    [[nodiscard]] QPushButton *OK() const { return m_pOK; }
    [[nodiscard]] QPushButton *Cancel() const { return m_pCancel; }

    void OKClick();
    void reject() override;

private:
    QString m_strNewName;
    QLineEdit *m_pEditTrackName = nullptr;
    QLabel *m_pLabel1 = nullptr;
    QPushButton *m_pOK = nullptr;
    QPushButton *m_pCancel = nullptr;
};
