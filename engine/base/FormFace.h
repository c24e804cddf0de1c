#pragma once

class QWidget;

// The face that every form of the program shows: a light gray background (red, green and blue
// 234) and 8-point text that does not follow the system font size. User-interface thread only.
namespace FormFace {

// Background and font of a form; its controls inherit them.
void ApplyFormFace(QWidget *pForm);

} // namespace FormFace
