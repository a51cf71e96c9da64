#pragma once
// A picture of a window for a person to look at, saved only where
// QUARVEL_SCREENSHOTS names a folder; no test writes one otherwise.

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

inline void keep_screenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUARVEL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name)));
}
