/*
 * Stores help context numbers as a dynamic Qt property on widgets, and finds them again by walking
 * up the parent chain.
 */
#include "engine/base/UtilFuncsHelp.h"

#include <QVariant>
#include <QWidget>

namespace {

const char *const s_pszContextProperty = "HelpContext";

} // namespace

namespace UtilFuncs {

void SetHelpContext(QWidget *pControl, int nContext)
{
    pControl->setProperty(s_pszContextProperty, nContext);
}

int HelpContextOf(const QWidget *pControl)
{
    for (const QWidget *pWidget = pControl; pWidget; pWidget = pWidget->parentWidget()) {
        const QVariant context = pWidget->property(s_pszContextProperty);
        // Only an unset property is invalid, so a context explicitly set to 0 still stops the walk
        // and returns 0.
        if (context.isValid())
            return context.toInt();
    }
    return 0;
}

} // namespace UtilFuncs
