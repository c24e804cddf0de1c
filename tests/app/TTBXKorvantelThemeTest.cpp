/*
 * Tests the theme style under a dark application palette. Its cached palette uses fixed light
 * greys, white and black, while the highlight, highlighted text and disabled text colours come
 * through from the application palette. The fixture saves the application palette, installs a dark
 * one with a red highlight, and only then builds the theme; TearDown undoes both in reverse order.
 * Paint applies the theme to a widget and grabs it as an image, so colours can be checked pixel by
 * pixel.
 */
#include "app/TTBXKorvantelTheme.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A dark desktop scheme with its own highlight and grey text.
QPalette DarkSystem(const QColor &highlight)
{
    // The two-colour constructor sets the button and window colours and derives the other roles.
    // The lines that follow override the roles the tests compare.
    QPalette palette(QColor(40, 40, 48), QColor(20, 20, 24));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(10, 10, 10));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, QColor(1, 2, 3));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(90, 91, 92));
    return palette;
}

class TTBXKorvantelThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QGuiApplication::palette();
        QApplication::setPalette(DarkSystem(QColor(200, 0, 0)));
        // The theme is built after the dark palette is in place, so its cache starts from that
        // palette.
        m_pTheme = std::make_unique<TTBXKorvantelTheme>();
    }
    void TearDown() override
    {
        m_pTheme.reset();
        QApplication::setPalette(m_previous);
    }

    // The widget as the theme paints it, at the size it asks for.
    QImage Paint(QWidget &widget)
    {
        widget.setStyle(m_pTheme.get());
        // Each widget gets at least 200 by 40 pixels, which leaves empty space at a bar's far end
        // to sample.
        widget.resize(widget.sizeHint().expandedTo(QSize(200, 40)));
        return widget.grab().toImage();
    }

    QPalette m_previous;
    std::unique_ptr<TTBXKorvantelTheme> m_pTheme;
};

TEST_F(TTBXKorvantelThemeTest, FixedColoursReplaceTheSchemesAndTheHighlightStays)
{
    const QPalette &colors = m_pTheme->ColorCache();
    struct Row
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QRgb rgb;
    };
    // Expected values are 0xRRGGBB with alpha masked off. 0xC80000 is SetUp's (200, 0, 0)
    // highlight, and 0x010203 and 0x5A5B5C are DarkSystem's highlighted and disabled text colours,
    // which pass through unchanged; every other row is a fixed colour replacing the dark one.
    for (const Row &row : { Row { QPalette::Active, QPalette::Window, 0xEAEAEA },
             Row { QPalette::Active, QPalette::Button, 0xEAEAEA },
             Row { QPalette::Inactive, QPalette::Button, 0xEAEAEA },
             Row { QPalette::Disabled, QPalette::Window, 0xEAEAEA },
             Row { QPalette::Active, QPalette::Base, 0xFFFFFF },
             Row { QPalette::Active, QPalette::Dark, 0x8A8A8A },
             Row { QPalette::Active, QPalette::Light, 0xFAFAFA },
             Row { QPalette::Active, QPalette::Shadow, 0x000000 },
             Row { QPalette::Active, QPalette::ButtonText, 0x000000 },
             Row { QPalette::Active, QPalette::WindowText, 0x000000 },
             Row { QPalette::Inactive, QPalette::Text, 0x000000 },
             Row { QPalette::Active, QPalette::Highlight, 0xC80000 },
             Row { QPalette::Active, QPalette::HighlightedText, 0x010203 },
             Row { QPalette::Disabled, QPalette::Text, 0x5A5B5C } })
        EXPECT_EQ(colors.color(row.group, row.role).rgb() & 0xFFFFFF, row.rgb)
            << "group " << row.group << " role " << row.role;
}

TEST_F(TTBXKorvantelThemeTest, ASystemPaletteChangeRefillsTheCache)
{
    // Changing the application palette after the theme exists refills its cache. The new blue
    // highlight appears, while button and text keep their fixed grey and black.
    QApplication::setPalette(DarkSystem(QColor(0, 0, 210)));
    EXPECT_EQ(m_pTheme->ColorCache().color(QPalette::Highlight), QColor(0, 0, 210));
    EXPECT_EQ(m_pTheme->ColorCache().color(QPalette::Button), QColor(234, 234, 234));
    EXPECT_EQ(m_pTheme->ColorCache().color(QPalette::Text), QColor(0, 0, 0));
}

TEST_F(TTBXKorvantelThemeTest, BarsShowTheLightGreyFaceOnADarkScheme)
{
    QToolBar toolBar;
    toolBar.addAction(QStringLiteral("Record"));
    QMenuBar menuBar;
    menuBar.addMenu(QStringLiteral("File"));
    QStatusBar statusBar;
    for (QWidget *pBar : std::initializer_list<QWidget *> { &toolBar, &menuBar, &statusBar }) {
        const QImage image = Paint(*pBar);
        // The far end of the bar holds no item.
        EXPECT_EQ(image.pixelColor(image.width() - 4, image.height() / 2), QColor(234, 234, 234))
            << pBar->metaObject()->className();
    }
}

TEST_F(TTBXKorvantelThemeTest, PopupMenusAreWhiteWithBlackText)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Check for Updates..."));
    menu.addAction(QStringLiteral("About..."));
    const QImage image = Paint(menu);
    // Samples 6 pixels in from the right edge, past the item text, to read the menu background.
    const QColor background = image.pixelColor(image.width() - 6, image.height() / 2);
    EXPECT_GE(background.lightness(), 250) << background.name().toStdString();
    int nDark = 0;
    // Counts pixels with lightness under 60 as text. More than 20 of them shows dark text was
    // drawn on the light background.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nDark += image.pixelColor(x, y).lightness() < 60 ? 1 : 0;
    EXPECT_GT(nDark, 20);
}

} // namespace
