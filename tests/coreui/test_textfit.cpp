#include "coreui/textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

template <typename T> T* placed(QWidget* parent, const char* name, const QString& text, int width)
{
    auto* control = new T(text, parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(0, 0, width, 20);
    return control;
}

QStringList cut_names(const QWidget& window)
{
    QStringList names;
    for (const TestoTagliato& cut : testi_tagliati(&window))
        names.append(cut.control + QLatin1Char(':') + cut.text);
    return names;
}

// Each kind of control, once in a box that holds its text and once in one
// that cuts it; hidden controls are not measured.
TEST(TextFit, ReportsEveryKindOfControlThatCutsItsText)
{
    QWidget window;
    const QString text = QStringLiteral("Com Port (1..4):");
    placed<QLabel>(&window, "label_wide", text, 400);
    placed<QLabel>(&window, "label_narrow", text, 30);
    placed<QCheckBox>(&window, "check_wide", text, 400);
    placed<QCheckBox>(&window, "check_narrow", text, 60);
    placed<QPushButton>(&window, "button_wide", QStringLiteral("Scan &RS485 Device"), 400);
    placed<QPushButton>(&window, "button_narrow", QStringLiteral("Scan &RS485 Device"), 50);
    placed<QLabel>(&window, "hidden_narrow", text, 10)->hide();
    auto* combo = new QComboBox(&window);
    combo->setObjectName(QStringLiteral("combo"));
    combo->addItems({QStringLiteral("9600,N,8,1"), QStringLiteral("a row far too long for a box this narrow")});
    combo->setGeometry(0, 0, 120, 22);
    auto* bar = new QStatusBar(&window);
    bar->setGeometry(0, 0, 400, 22);
    auto* panel = placed<QLabel>(bar, "panel", QStringLiteral("Modbus connection"), 40);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    window.resize(500, 300);
    window.show();

    EXPECT_EQ(cut_names(window), (QStringList{"label_narrow:Com Port (1..4):", "check_narrow:Com Port (1..4):",
                                              "button_narrow:Scan &RS485 Device",
                                              "combo:a row far too long for a box this narrow",
                                              "panel:Modbus connection"}));
    const QList<TestoTagliato> cuts = testi_tagliati(&window);
    ASSERT_FALSE(cuts.isEmpty());
    EXPECT_EQ(cuts.first().available, 30);
    EXPECT_GT(cuts.first().needed, 30);
}

} // namespace
