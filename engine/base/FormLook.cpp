/*
 * Builds the shared look. A form's palette and font are copied, changed and set back, and buttons
 * get colours for their own palette roles. NewButton and ButtonRow make ready buttons and a
 * right-aligned row of them.
 */
#include "engine/base/FormLook.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace {

const QColor s_formColor(234, 234, 234);
const QColor s_buttonFace(219, 216, 209);
const QColor s_buttonShadow(133, 146, 181);
const QColor s_buttonLight(132, 146, 181);
constexpr int s_nFontPoints = 8;

} // namespace

namespace FormLook {

void ApplyFormLook(QWidget *pForm)
{
    QPalette palette = pForm->palette();
    palette.setColor(QPalette::Window, s_formColor);
    pForm->setPalette(palette);
    pForm->setAutoFillBackground(true);
    QFont font = pForm->font();
    font.setPointSize(s_nFontPoints);
    pForm->setFont(font);
}

// Colours only the roles that a button face draws with; the form's window colour and font come
// from the parent form.
void ApplyButtonLook(QAbstractButton *pButton)
{
    QPalette palette = pButton->palette();
    palette.setColor(QPalette::Button, s_buttonFace);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Light, s_buttonLight);
    palette.setColor(QPalette::Dark, s_buttonShadow);
    palette.setColor(QPalette::Shadow, s_buttonShadow);
    pButton->setPalette(palette);
}

// The form becomes the button's parent, so Qt deletes the button with the form; the object name is
// set for lookups by name.
QPushButton *NewButton(QWidget *pForm, const QString &strCaption, const QString &strName)
{
    auto *pButton = new QPushButton(strCaption, pForm);
    pButton->setObjectName(strName);
    ApplyButtonLook(pButton);
    return pButton;
}

// The stretch added first takes the free space on the left, pushing the buttons right in the given
// order; the layout has no parent until the caller installs it.
QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> vButtons)
{
    auto *pRow = new QHBoxLayout;
    pRow->addStretch();
    for (QPushButton *pButton : vButtons)
        pRow->addWidget(pButton);
    return pRow;
}

} // namespace FormLook
