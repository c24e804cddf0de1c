/*
 * Gives a form the program's background colour and fixed point size by changing copies of its
 * palette and font and setting them back; autofill makes the colour paint.
 */
#include "engine/base/FormFace.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace {

const QColor s_formColor(234, 234, 234);
constexpr int s_nFontPoints = 8;

} // namespace

namespace FormFace {

void ApplyFormFace(QWidget *pForm)
{
    QPalette palette = pForm->palette();
    palette.setColor(QPalette::Window, s_formColor);
    pForm->setPalette(palette);
    pForm->setAutoFillBackground(true);
    QFont font = pForm->font();
    font.setPointSize(s_nFontPoints);
    pForm->setFont(font);
}

} // namespace FormFace
