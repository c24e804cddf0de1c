/*
 * Checks how the application turns a captured exception into error text and shows that text in a
 * critical message box.
 */
#include "app/TApplication.h"

#include "engine/base/UtilFuncsException.h"

#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Throws a copy of the value and captures it. Any type, standard exception or not, can then be
// handed to the code under test as an exception_ptr.
template <class TException> std::exception_ptr Thrown(const TException &exception)
{
    try {
        throw exception;
    } catch (...) {
        return std::current_exception();
    }
}

TEST(TApplicationTest, TheErrorBoxShowsTheMessageOfAStandardException)
{
    EXPECT_EQ(TApplication::ExceptionText(Thrown(UtilFuncs::Exception("Expected RIFF header."))),
        QStringLiteral("Expected RIFF header."));
    EXPECT_EQ(TApplication::ExceptionText(Thrown(std::runtime_error("broken"))),
        QStringLiteral("broken"));
    // Anything else becomes a general exception with an empty message.
    EXPECT_EQ(TApplication::ExceptionText(Thrown(42)), QString());
    EXPECT_EQ(TApplication::ExceptionText(nullptr), QString());
}

TEST(TApplicationTest, ShowExceptionOpensOneErrorBoxWithTheText)
{
    QString strShown;
    // Queued with zero delay, so it runs inside the message box's own event loop. Accepting the
    // box lets ShowException return.
    QTimer::singleShot(0, [&strShown] {
        auto *pBox = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(pBox, nullptr);
        strShown = pBox->text();
        EXPECT_EQ(pBox->icon(), QMessageBox::Critical);
        pBox->accept();
    });
    TApplication::ShowException(Thrown(std::runtime_error("Disk full")));
    EXPECT_EQ(strShown, QStringLiteral("Disk full"));
}

} // namespace
