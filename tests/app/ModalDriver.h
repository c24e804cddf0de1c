#pragma once

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

// Acts on the modal dialog that the next call opens, once its modal loop runs: the action gets
// the dialog, cast to TDialog (a test failure when it is not one) and must end it.
template <class TDialog> void WhenModal(std::function<void(TDialog &dialog)> fnAct)
{
    QTimer::singleShot(0, [fnAct] {
        auto *pDialog = qobject_cast<TDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr) << "no modal dialog of the expected kind";
        fnAct(*pDialog);
    });
}

// The captions of the windows of kind TWindow shown while it lives, in order. A show event is
// sent while the window is shown, so even one that closes before any event loop turns again
// is seen.
template <class TWindow> class ShownWindows : public QObject
{
public:
    ShownWindows() { QApplication::instance()->installEventFilter(this); }
    ~ShownWindows() override { QApplication::instance()->removeEventFilter(this); }
    ShownWindows(const ShownWindows &) = delete;
    ShownWindows &operator=(const ShownWindows &) = delete;

    [[nodiscard]] const QStringList &Captions() const { return m_vCaptions; }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Show) {
            if (const auto *pWindow = qobject_cast<const TWindow *>(pWatched))
                m_vCaptions.append(pWindow->windowTitle());
        }
        return false;
    }

private:
    QStringList m_vCaptions;
};
