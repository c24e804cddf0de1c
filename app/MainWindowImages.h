#pragma once

#include <QIcon>

class QStyle;

// The main window's button images by their index in its image list: 0 record, 1 stop,
// 2 delete, 3 delete checked, 4 delete all, 5 check all, 6 uncheck all, 7 play, 8 edit, 9 burn,
// 10 import, 11 export, 12 rename, 13 pause. Disabled images are derived from them. An index
// outside the list gives an empty icon. User-interface thread only.
namespace MainWindowImages {

[[nodiscard]] QIcon ButtonImage(const QStyle &style, int nIndex);

} // namespace MainWindowImages
