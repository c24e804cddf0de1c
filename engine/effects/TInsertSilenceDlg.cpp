#include "engine/effects/TInsertSilenceDlg.h"

#include "engine/effects/TExactSpinEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int s_nHelpContext = 800;

// A box into which the user puts at most a number of characters, by keys, paste, middle click
// or drop alike; a longer text the program shows (such as seconds with their decimals) stays,
// and the user may shorten it.
class TLimitedSpinEdit : public TExactSpinEdit
{
public:
    TLimitedSpinEdit(QWidget *pParent, qsizetype nMaxLength)
        : TExactSpinEdit(pParent)
        , m_nMaxLength(nMaxLength)
    { }

    // The line edit asks here about every change. A change by the user leaves it modified, one
    // by the program does not; while it weighs the change it still displays the text before.
    QValidator::State validate(QString &strInput, int &nPos) const override
    {
        const QLineEdit *pEdit = lineEdit();
        if (pEdit->isModified() && strInput.size() > m_nMaxLength
            && strInput.size() > pEdit->displayText().size())
            return QValidator::Invalid;
        return TExactSpinEdit::validate(strInput, nPos);
    }

private:
    qsizetype m_nMaxLength;
};

TExactSpinEdit *NewSpin(QWidget *pParent, const QString &strName, int nDecimals, double dMaximum,
    int nMaxLength, int nWidth, double dValue)
{
    auto *pSpin = new TLimitedSpinEdit(pParent, nMaxLength);
    pSpin->setObjectName(strName);
    pSpin->setDecimals(nDecimals);
    pSpin->setRange(0.0, dMaximum);
    pSpin->setFixedWidth(nWidth);
    pSpin->SetValue(dValue);
    return pSpin;
}

} // namespace

TInsertSilenceDlg::TInsertSilenceDlg(QWidget *pOwner, int nHours, int nMinutes, double dSeconds)
    : TEffectParamsDlg(pOwner, QStringLiteral("InsertSilenceDlg"))
{
    SetCaption(QStringLiteral("Insert Silence"), s_nHelpContext);
    m_pSpinHours = NewSpin(this, QStringLiteral("spinHours"), 0, 9.0, 1, 50, nHours);
    m_pSpinMinutes = NewSpin(this, QStringLiteral("spinMinutes"), 0, 59.0, 2, 50, nMinutes);
    m_pSpinSeconds = NewSpin(this, QStringLiteral("spinSeconds"), 3, 59.999, 2, 65, dSeconds);

    auto *pContent = new QGridLayout;
    pContent->addWidget(new QLabel(QStringLiteral("Hours"), this), 0, 0);
    pContent->addWidget(new QLabel(QStringLiteral("Minutes"), this), 0, 1);
    pContent->addWidget(new QLabel(QStringLiteral("Seconds"), this), 0, 2);
    pContent->addWidget(m_pSpinHours, 1, 0);
    pContent->addWidget(m_pSpinMinutes, 1, 1);
    pContent->addWidget(m_pSpinSeconds, 1, 2);
    FinishLayout(pContent);
}

int TInsertSilenceDlg::GetHours() const
{
    return static_cast<int>(m_pSpinHours->Value());
}

int TInsertSilenceDlg::GetMinutes() const
{
    return static_cast<int>(m_pSpinMinutes->Value());
}

double TInsertSilenceDlg::GetSeconds() const
{
    return m_pSpinSeconds->Value();
}
