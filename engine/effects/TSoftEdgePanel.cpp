/*
 * Builds one edge for each end of the range. Frames given in are turned into milliseconds at
 * 44,100 Hz and kept next to that value, so SamplesOf can return the original count for a length
 * the user left alone.
 */
#include "engine/effects/TSoftEdgePanel.h"

#include "engine/effects/TExactSpinEdit.h"

#include <QCheckBox>
#include <QGridLayout>

#include <cmath>
#include <limits>

namespace {

constexpr double s_dMaxMilliseconds = 10000.0;

} // namespace

TSoftEdgePanel::Edge TSoftEdgePanel::MakeEdge(
    QWidget *pParent, const QString &strText, const QString &strName, std::int32_t nFrames)
{
    Edge edge;
    edge.pBox = new QCheckBox(strText, pParent);
    edge.pBox->setObjectName(QStringLiteral("ckb") + strName);
    edge.pSpin = new TExactSpinEdit(pParent);
    edge.pSpin->setObjectName(QStringLiteral("spin") + strName);
    edge.pSpin->setDecimals(1);
    edge.pSpin->setSingleStep(0.1);
    edge.pSpin->setRange(0.0, s_dMaxMilliseconds);
    edge.pSpin->setSuffix(QStringLiteral("ms"));
    // Starts disabled because setChecked(false) below emits no toggled on a box that is already
    // unticked; the connect placed before setChecked enables the spin when nFrames is above 0.
    edge.pSpin->setEnabled(false);
    QObject::connect(edge.pBox, &QCheckBox::toggled, edge.pSpin, &QWidget::setEnabled);
    edge.nFrames = nFrames;
    // 441 frames give 441 / 44,100 x 1000 = 10 ms. SetValue clamps to 0 .. 10,000 ms, so for a
    // count above 441,000 or below 0 the spin holds a value other than dMilliseconds.
    edge.dMilliseconds = nFrames * (1.0 / 44100.0) * 1000.0;
    edge.pSpin->SetValue(edge.dMilliseconds);
    edge.pBox->setChecked(nFrames > 0);
    return edge;
}

// m_start and m_end are declared before the four pointers, so they are built first and the
// pointers copy from edges that are already filled.
TSoftEdgePanel::TSoftEdgePanel(QWidget *pParent, std::int32_t nSoftStart, std::int32_t nSoftEnd)
    : QWidget(pParent)
    , m_start(MakeEdge(this, QStringLiteral("Soft Start"), QStringLiteral("SoftStart"), nSoftStart))
    , m_end(MakeEdge(this, QStringLiteral("Soft End"), QStringLiteral("SoftEnd"), nSoftEnd))
    , m_pCkbSoftStart(m_start.pBox)
    , m_pCkbSoftEnd(m_end.pBox)
    , m_pSpinSoftStart(m_start.pSpin)
    , m_pSpinSoftEnd(m_end.pSpin)
{
    auto *pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pCkbSoftStart, 0, 0);
    pLayout->addWidget(m_pSpinSoftStart, 1, 0);
    pLayout->addWidget(m_pCkbSoftEnd, 0, 1);
    pLayout->addWidget(m_pSpinSoftEnd, 1, 1);
}

std::int32_t TSoftEdgePanel::SamplesOf(const Edge &edge)
{
    if (!edge.pBox->isChecked())
        return 0;
    // Milliseconds that the program set come back as the frames they were made from, which the
    // conversion alone would miss by one for many counts.
    if (edge.nFrames > 0 && edge.pSpin->Value() == edge.dMilliseconds)
        return edge.nFrames;
    const double dFrames = edge.pSpin->Value() * 44100.0 * 0.001;
    return dFrames < std::numeric_limits<std::int32_t>::max()
        ? static_cast<std::int32_t>(dFrames)
        : std::numeric_limits<std::int32_t>::max();
}

std::int32_t TSoftEdgePanel::GetSoftStartSamples() const
{
    return SamplesOf(m_start);
}

std::int32_t TSoftEdgePanel::GetSoftEndSamples() const
{
    return SamplesOf(m_end);
}
