#pragma once

#include <QApplication>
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
