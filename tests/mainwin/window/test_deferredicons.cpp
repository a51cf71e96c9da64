// The application style that hands out the extension icons unloaded: a menu
// bar made under it loads no image-format plugin, and the icons, once drawn,
// are the base style's own, pixel for pixel.

#include "mainwin/deferredicons.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A loaded plugin is a shared library mapped into the process, so its path, with the imageformats
// folder in it, shows in the process's own memory map. The answer is also false where that map
// cannot be opened.
bool image_plugin_loaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// The fixed ratio of 1.0 keeps the pixel count independent of the screen, and images, unlike
// pixmaps, compare by content.
QImage drawn(const QIcon& icon, int side)
{
    return icon.pixmap(QSize(side, side), 1.0).toImage();
}

TEST(DeferredIcons, MenuBarLoadsNoImagePluginAndShowsTheStylesIcon)
{
    // Has to come before anything else here: with a plugin already mapped, the check after the
    // menu bar is built could not tell who loaded it.
    ASSERT_FALSE(image_plugin_loaded()) << "an image plugin was loaded before the test";
    // The application takes ownership of the style, so nothing deletes it here.
    QApplication::setStyle(new DeferredIconStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QMenuBar bar;
    bar.addMenu(QStringLiteral("File"));
    // Asked before the icon is drawn below, since drawing may load the plugin.
    EXPECT_FALSE(image_plugin_loaded());

    auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->icon().isNull());
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon expected = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_EQ(drawn(extension->icon(), 16), drawn(expected, 16));
}

TEST(DeferredIcons, EachIconIsTheBaseStylesAtEverySize)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const DeferredIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = style.standardIcon(which);
        const QIcon expected = fusion->standardIcon(which);
        // Asked before the loop draws anything, so the sizes must be right for an icon that has
        // not been drawn yet.
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes()) << which;
        for (const int side : {8, 16, 24, 32}) {
            EXPECT_EQ(icon.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side))) << which << side;
            EXPECT_EQ(drawn(icon, side), drawn(expected, side)) << which << side;
        }
    }
    // Other icons come from the base style as they are.
    EXPECT_EQ(drawn(style.standardIcon(QStyle::SP_TitleBarCloseButton), 16),
              drawn(fusion->standardIcon(QStyle::SP_TitleBarCloseButton), 16));
}

} // namespace
