#include "coreui/textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// Each control on a line of its own.
template <typename T> T* placed(QWidget* parent, const char* name, const QString& text, int width)
{
    auto* control = new T(text, parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(0, static_cast<int>(parent->children().size()) * 24, width, 20);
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
    combo->setGeometry(0, 200, 120, 22);
    auto* bar = new QStatusBar(&window);
    bar->setGeometry(0, 240, 400, 22);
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

// A caption covered by another control, or run into the caption beside it
// with less than a blank between, is reported as "label beside other"; a
// caption with room to its neighbour is not.
TEST(TextFit, ReportsCaptionsCoveredOrRunTogether)
{
    QWidget window;
    const struct {
        const char* name;
        const char* neighbour;
        int gap; // pixels from the caption's text to the neighbour
        bool label_neighbour;
        bool reported;
    } cases[] = {
        {"covered_by_box", "box_over", -6, false, true},
        {"touching_box", "box_touching", 0, false, false},
        {"run_into_caption", "caption_after", 1, true, true},
        {"apart_from_caption", "caption_apart", 20, true, false},
    };
    QStringList expected;
    int top = 0;
    for (const auto& c : cases) {
        auto* caption = new QLabel(QStringLiteral("Temp Mandata 1"), &window);
        caption->setObjectName(QLatin1String(c.name));
        caption->setGeometry(0, top, caption->sizeHint().width(), 20);
        QWidget* other = c.label_neighbour ? static_cast<QWidget*>(new QLabel(QStringLiteral("Umidita"), &window))
                                           : static_cast<QWidget*>(new QLineEdit(&window));
        other->setObjectName(QLatin1String(c.neighbour));
        other->setGeometry(caption->sizeHint().width() + c.gap, top, 80, 20);
        if (c.reported)
            expected.append(QLatin1String(c.name) + " beside " + c.neighbour + ":Temp Mandata 1");
        top += 30;
    }
    window.resize(400, top);
    window.show();
    EXPECT_EQ(cut_names(window), expected);
}

} // namespace
