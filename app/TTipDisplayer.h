#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class THTMLStaticText;

// The tips window: one tip of the program's list at a time, paged with "Previous" and "Next",
// both wrapping around. "Close" stores whether the window opens at start-up and which tip comes
// next (the one after the tip on display); closing it any other way (Esc gives 2) stores
// nothing. A "HelpKeyword:" link opens that keyword's help through a main-window owner.
// Create it with new: it frees itself when it closes. User-interface thread only.
class TTipDisplayer : public QDialog
{
    Q_OBJECT

public:
    explicit TTipDisplayer(QWidget *pOwner);

    // The tips, each as comma text of its HTML lines.
    [[nodiscard]] static const QStringList &Tips();
    // The items of a comma text: separated by commas (blanks around them ignored); an item in
    // double quotes may hold blanks, commas and doubled double quotes; outside quotes a blank
    // also ends an item.
    [[nodiscard]] static QStringList ReadCommaText(const QString &strText);

    // 1-based; after ShowTip between 1 and the number of tips.
    [[nodiscard]] int TipIndex() const { return m_nTipIndex; }
    void ShowTip();

    void btnPreviousClick();
    void btnNextClick();
    void htmlTipAnchorClick(const QString &strAnchor);
    void btnOKClick();
    void reject() override;

    [[nodiscard]] THTMLStaticText *htmlTip() const { return m_pHtmlTip; }
    [[nodiscard]] QLabel *lblCounter() const { return m_pLblCounter; }
    [[nodiscard]] QToolButton *btnPrevious() const { return m_pBtnPrevious; }
    [[nodiscard]] QToolButton *btnNext() const { return m_pBtnNext; }
    [[nodiscard]] QCheckBox *ckbShowTips() const { return m_pCkbShowTips; }
    [[nodiscard]] QPushButton *btnOK() const { return m_pBtnOK; }

private:
    int m_nTipIndex = 1;
    THTMLStaticText *m_pHtmlTip = nullptr;
    QLabel *m_pLblCounter = nullptr;
    QToolButton *m_pBtnPrevious = nullptr;
    QToolButton *m_pBtnNext = nullptr;
    QCheckBox *m_pCkbShowTips = nullptr;
    QPushButton *m_pBtnOK = nullptr;
};
