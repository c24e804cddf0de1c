/*
 * Shows one tip at a time from a list read once from a resource file. The tip sits in a white,
 * fixed-size, scrolling HTML panel, with a counter, Previous and Next buttons, a start-up check
 * box and a Close button. Each tip line is comma text: ReadCommaText splits it into HTML lines,
 * and ShowTip joins and displays them. ShowTip also wraps m_nTipIndex into 1..count, so the
 * buttons only step the index. The constructor takes the check state and starting index from
 * TAppRegistry, and btnOKClick writes both back.
 */
#include "app/TTipDisplayer.h"

#include "app/THTMLStaticText.h"
#include "app/TMainWindow.h"
#include "engine/base/FormLook.h"
#include "engine/base/ModalResults.h"
#include "engine/base/TAppRegistry.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int s_nTipMargin = 7;
constexpr int s_nTipWidth = 340;
constexpr int s_nTipHeight = 150;
constexpr int s_nTipPoints = 10;
constexpr int s_nCounterGap = 10;
const QString s_strKeywordPrefix = QStringLiteral("HelpKeyword:");

// Reads the tips resource line by line and keeps each line that is not blank after trimming; if
// the resource cannot be opened the list is empty.
QStringList LoadTips()
{
    QStringList vTips;
    QFile file(QStringLiteral(":/app/KorvantelTips.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return vTips;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString strLine = stream.readLine();
        if (!strLine.trimmed().isEmpty())
            vTips << strLine;
    }
    return vTips;
}

// Any code unit up to the space character, control characters included, counts as blank.
bool IsBlank(QChar character)
{
    return character.unicode() <= ' ';
}

} // namespace

TTipDisplayer::TTipDisplayer(QWidget *pOwner)
    : QDialog(pOwner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    Q_ASSERT(!Tips().isEmpty());
    setObjectName(QStringLiteral("TipDisplayer"));
    setWindowTitle(QStringLiteral("Korvantel Tips"));
    setAttribute(Qt::WA_DeleteOnClose);
    FormLook::ApplyFormLook(this);

    // Made without a parent; setWidget below gives the scroll area ownership of it.
    m_pHtmlTip = new THTMLStaticText;
    m_pHtmlTip->setObjectName(QStringLiteral("htmlTip"));
    QPalette tipPalette = m_pHtmlTip->palette();
    tipPalette.setColor(QPalette::Text, Qt::black);
    m_pHtmlTip->setPalette(tipPalette);
    QFont tipFont(QStringLiteral("Arial"));
    tipFont.setPointSize(s_nTipPoints);
    m_pHtmlTip->setFont(tipFont);
    m_pHtmlTip->SetTextWidth(s_nTipWidth);
    m_pHtmlTip->SetLinkHoverColor(Qt::red);
    connect(m_pHtmlTip, &THTMLStaticText::AnchorClick, this, &TTipDisplayer::htmlTipAnchorClick);
    auto *pTipScroller = new QScrollArea;
    pTipScroller->setFrameShape(QFrame::NoFrame);
    pTipScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pTipScroller->setWidget(m_pHtmlTip);
    auto *pTipPanel = new QWidget(this);
    pTipPanel->setObjectName(QStringLiteral("TipPanel"));
    QPalette panelPalette = pTipPanel->palette();
    panelPalette.setColor(QPalette::Window, Qt::white);
    pTipPanel->setPalette(panelPalette);
    pTipPanel->setAutoFillBackground(true);
    auto *pTipLayout = new QVBoxLayout(pTipPanel);
    pTipLayout->setContentsMargins(s_nTipMargin, s_nTipMargin, s_nTipMargin, s_nTipMargin);
    pTipLayout->addWidget(pTipScroller);
    // Wide enough for the 340-pixel text, both 7-pixel margins and a vertical scroll bar, and 150
    // high, so a long tip scrolls instead of growing the window.
    pTipPanel->setFixedSize(s_nTipWidth + 2 * s_nTipMargin
            + pTipPanel->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
        s_nTipHeight);

    auto *pToolbar = new QToolBar(this);
    pToolbar->setMovable(false);
    m_pLblCounter = new QLabel(pToolbar);
    m_pLblCounter->setObjectName(QStringLiteral("lblCounter"));
    pToolbar->addWidget(m_pLblCounter);
    auto *pGap = new QWidget(pToolbar);
    pGap->setFixedWidth(s_nCounterGap);
    pToolbar->addWidget(pGap);
    m_pBtnPrevious = new QToolButton(pToolbar);
    m_pBtnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    m_pBtnPrevious->setToolTip(QStringLiteral("Previous"));
    m_pBtnPrevious->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    connect(m_pBtnPrevious, &QToolButton::clicked, this, &TTipDisplayer::btnPreviousClick);
    pToolbar->addWidget(m_pBtnPrevious);
    m_pBtnNext = new QToolButton(pToolbar);
    m_pBtnNext->setObjectName(QStringLiteral("btnNext"));
    m_pBtnNext->setToolTip(QStringLiteral("Next"));
    m_pBtnNext->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    connect(m_pBtnNext, &QToolButton::clicked, this, &TTipDisplayer::btnNextClick);
    pToolbar->addWidget(m_pBtnNext);
    pToolbar->addWidget(new QLabel(QStringLiteral("   "), pToolbar));
    auto *pToolbarRow = new QHBoxLayout;
    pToolbarRow->addStretch();
    pToolbarRow->addWidget(pToolbar);

    m_pCkbShowTips = new QCheckBox(QStringLiteral("Show Tips on Startup"), this);
    m_pCkbShowTips->setObjectName(QStringLiteral("ckbShowTips"));
    m_pBtnOK = FormLook::NewButton(this, QStringLiteral("Close"), QStringLiteral("btnOK"));
    m_pBtnOK->setDefault(true);
    connect(m_pBtnOK, &QPushButton::clicked, this, &TTipDisplayer::btnOKClick);
    auto *pBottomRow = new QHBoxLayout;
    pBottomRow->addWidget(m_pCkbShowTips);
    pBottomRow->addStretch();
    pBottomRow->addWidget(m_pBtnOK);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(pTipPanel);
    pLayout->addLayout(pToolbarRow);
    pLayout->addLayout(pBottomRow);

    m_pCkbShowTips->setChecked(TAppRegistry::GetShowStartUpTips());
    // The stored index may be out of range; ShowTip wraps it.
    m_nTipIndex = TAppRegistry::GetStartUpTipIndex();
    ShowTip();
}

const QStringList &TTipDisplayer::Tips()
{
    // Loaded on the first call and shared by every instance after that.
    static const QStringList s_vTips = LoadTips();
    return s_vTips;
}

// Example: a, "b ""c""", gives a, b "c" and an empty third item. The text a b, with a blank and no
// comma, gives two items, and an empty text gives none. A quote left open takes the rest of the
// text.
QStringList TTipDisplayer::ReadCommaText(const QString &strText)
{
    QStringList vItems;
    qsizetype nPos = 0;
    const qsizetype nLength = strText.size();
    const auto skipBlanks = [&] {
        while (nPos < nLength && IsBlank(strText[nPos]))
            ++nPos;
    };
    skipBlanks();
    while (nPos < nLength) {
        QString strItem;
        if (strText[nPos] == QLatin1Char('"')) {
            ++nPos;
            while (nPos < nLength) {
                if (strText[nPos] == QLatin1Char('"')) {
                    if (nPos + 1 < nLength && strText[nPos + 1] == QLatin1Char('"')) {
                        strItem += QLatin1Char('"');
                        nPos += 2;
                        continue;
                    }
                    ++nPos;
                    break;
                }
                strItem += strText[nPos++];
            }
        } else {
            // An unquoted item stops at a blank or a comma, so a comma at the start gives an empty
            // item.
            const qsizetype nStart = nPos;
            while (nPos < nLength && !IsBlank(strText[nPos]) && strText[nPos] != QLatin1Char(','))
                ++nPos;
            strItem = strText.mid(nStart, nPos - nStart);
        }
        vItems << strItem;
        skipBlanks();
        if (nPos < nLength && strText[nPos] == QLatin1Char(',')) {
            // A comma at the very end still ends an (empty) item.
            if (nPos + 1 == nLength)
                vItems << QString();
            ++nPos;
            skipBlanks();
        }
    }
    return vItems;
}

void TTipDisplayer::ShowTip()
{
    const auto nCount = static_cast<int>(Tips().size());
    // Wraps both ways: with 12 tips, 13 becomes 1 and 0 becomes 12.
    if (nCount < m_nTipIndex)
        m_nTipIndex = 1;
    if (m_nTipIndex < 1)
        m_nTipIndex = nCount;
    m_pLblCounter->setText(
        QString::number(m_nTipIndex) + QStringLiteral(" of ") + QString::number(nCount));
    m_pHtmlTip->SetHTMLText(ReadCommaText(Tips().value(m_nTipIndex - 1)).join(QLatin1Char('\n')));
}

void TTipDisplayer::btnPreviousClick()
{
    // No bounds check here; ShowTip wraps the index.
    --m_nTipIndex;
    ShowTip();
}

void TTipDisplayer::btnNextClick()
{
    ++m_nTipIndex;
    ShowTip();
}

void TTipDisplayer::htmlTipAnchorClick(const QString &strAnchor)
{
    if (!strAnchor.startsWith(s_strKeywordPrefix, Qt::CaseSensitive))
        return;
    // Only an owner that is a TMainWindow can show help; with any other owner the click does
    // nothing.
    if (auto *pMainWindow = qobject_cast<TMainWindow *>(parentWidget()))
        pMainWindow->ShowHelpKeyword(strAnchor.mid(s_strKeywordPrefix.size()));
}

void TTipDisplayer::btnOKClick()
{
    TAppRegistry::SetShowStartUpTips(m_pCkbShowTips->isChecked());
    // Stores the tip after this one. With 12 tips and tip 12 on display this stores 13, which
    // ShowTip wraps to 1 next time.
    TAppRegistry::SetStartUpTipIndex(m_nTipIndex + 1);
    // With WA_DeleteOnClose set, done also deletes the window.
    done(ModalResult::Ok);
}

// Esc and the close button end here and write nothing to the registry.
void TTipDisplayer::reject()
{
    done(ModalResult::Cancel);
}
