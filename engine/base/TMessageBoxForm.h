#pragma once

#include "platform/ui/SystemSound.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QShowEvent;

// The window shared by the program's two message boxes: the HTML text at the top left, a row of
// buttons against the right edge below it, the box as wide as the wider of the two. It plays its
// sound the first time it is shown. Results are the buttons' own; closing it otherwise gives 2.
// User-interface thread only.
class TMessageBoxForm : public QDialog
{
    Q_OBJECT

public:
    // The text is taken as lines: each line break becomes "<br>". It is rendered as HTML, so a
    // caller escapes paths, error texts and other outside text with QString::toHtmlEscaped().
    TMessageBoxForm(
        QWidget *pOwner, const QString &strHtml, const QString &strCaption, SystemSoundId sound);

    [[nodiscard]] QLabel *HTMLStaticText() const { return m_pHtmlStaticText; }

    void reject() override;

protected:
    // Appends a button and the spacer after it to the row.
    QPushButton *AddButton(const QString &strCaption, int nModalResult, const QString &strName);

    void showEvent(QShowEvent *pEvent) override;

private:
    void FormShow();

    SystemSoundId m_sound;
    bool m_bSoundPlayed = false;
    QLabel *m_pHtmlStaticText = nullptr;
    QHBoxLayout *m_pButtonRow = nullptr;
};
