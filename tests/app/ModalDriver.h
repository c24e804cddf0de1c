#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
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

// While it lives, a window of kind TDialog still open s_limit after it was shown is rejected,
// with a test failure: a window that opens where no closer waits for it (before the closer was
// queued, or where none was to open) fails its test instead of holding it in the window's loop
// until the runner kills it. Only a hang meets the limit; a closer runs in the loop's first turn.
template <class TDialog> class ModalLimit : public QObject
{
public:
    static constexpr std::chrono::seconds s_limit { 30 };

    ModalLimit() { QApplication::instance()->installEventFilter(this); }
    ~ModalLimit() override { QApplication::instance()->removeEventFilter(this); }
    ModalLimit(const ModalLimit &) = delete;
    ModalLimit &operator=(const ModalLimit &) = delete;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Show) {
            if (auto *pDialog = qobject_cast<TDialog *>(pWatched)) {
                QTimer::singleShot(s_limit, this, [pShown = QPointer<TDialog>(pDialog)] {
                    if (!pShown || !pShown->isVisible())
                        return;
                    ADD_FAILURE() << "a " << pShown->metaObject()->className()
                                  << " window was left open with nothing to close it";
                    pShown->reject();
                });
            }
        }
        return false;
    }
};
