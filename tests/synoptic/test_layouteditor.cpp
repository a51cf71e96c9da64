// The layout editor offscreen: F9 and F10, the drag, the property panel and
// its Apply, the picture choice.

#include "layoutfixture.h"

#include "synoptic/timedbox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class LayoutEditor : public LayoutWindow {
protected:
    // A layout in which Label_pompa1 and TEXT_user2 stand at known places and
    // Label_pompa2 is marked hidden.
    Boiler& open_with_layout()
    {
        write_picture("a.bmp", 400, 300);
        write_lines(generic_file(), {"[panel0]", "picture=a.bmp",
                                     "Label_pompa1=300;600;900;240;&h0;&hFFFFFF;1;0;1",
                                     "Label_pompa2=300;900;900;240;&h0;&hFFFFFF;0;0;0",
                                     "STAT_coclea1=1200;800;1100;285;&h0;&h8080FF;1;2;1",
                                     "TEXT_user2=1500;1500;1100;285;&h80000008;&h80000005;1;2;1"});
        Boiler& b = open_linked();
        EXPECT_TRUE(notes.messages.isEmpty());
        return b;
    }
    QString field(const char* name) const { return qobject_cast<QLineEdit*>(el(name))->text(); }
    void set_field(const char* name, const QString& text) { qobject_cast<QLineEdit*>(el(name))->setText(text); }
    QComboBox* list(const char* name) const { return qobject_cast<QComboBox*>(el(name)); }
};

TEST_F(LayoutEditor, F9ShowsThePanelAndTheHiddenElements)
{
    Boiler& b = open_with_layout();
    EXPECT_TRUE(el("USR_Label_pompa2")->isHidden());
    EXPECT_TRUE(el("frame_Property")->isHidden());
    EXPECT_TRUE(el("Label_USER_editscreen")->isHidden());
    EXPECT_EQ(panel()->focusPolicy(), Qt::StrongFocus);
    key(panel(), Qt::Key_F9);
    EXPECT_TRUE(b.modo_edit());
    EXPECT_FALSE(el("frame_Property")->isHidden());
    EXPECT_FALSE(el("Label_USER_editscreen")->isHidden());
    EXPECT_FALSE(el("USR_Label_pompa2")->isHidden());
    key(panel(), Qt::Key_A); // other keys do nothing
    EXPECT_TRUE(b.modo_edit());
}

TEST_F(LayoutEditor, DragMovesTopThenLeftAndTellsPanel8)
{
    Boiler& b = open_with_layout();
    key(panel(), Qt::Key_F9);
    QWidget* label = el("USR_Label_pompa1");
    drag(label, 10, 20); // 150 twips right, 300 down
    EXPECT_EQ(status.panels[8], "USR_Label_pompa1: x=450  y=900");
    EXPECT_EQ(b.get_export_prop(label, -1).section(';', 0, 1), "450;900");
    EXPECT_EQ(label->pos(), QPoint(30, 60));
    EXPECT_FALSE(b.drag_attivo());
    EXPECT_EQ(b.elemento_sel(), label);
    EXPECT_EQ(field("PR_top"), "900"); // the release refills the panel
    EXPECT_EQ(field("PR_name"), "USR_Label_pompa1");
    // The user arrays add their index; an element stops at the picture's edge.
    drag(el("TEXT_user", 2), -110, -3);
    EXPECT_EQ(status.panels[8], "TEXT_user(2): x=0  y=1455");
    // The element string changes only through Apply.
    EXPECT_EQ(label->property("Tag").toString(), "300;600;900;240;&h0;&hFFFFFF;1;0;1");
}

TEST_F(LayoutEditor, OutsideTheEditModeAPressSelectsAndNothingMoves)
{
    Boiler& b = open_with_layout();
    QWidget* label = el("USR_Label_pompa1");
    const QPoint at = label->pos();
    drag(label, 10, 20);
    EXPECT_EQ(label->pos(), at);
    EXPECT_EQ(b.elemento_sel(), label);
    EXPECT_EQ(field("PR_left"), "300");
    EXPECT_EQ(status.panels[8], "USR_Label_pompa1"); // the move only names it
    mouse(el("TEXT_user", 4), QEvent::MouseMove, {3, 3}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(status.panels[8], "TEXT_user");
}

TEST_F(LayoutEditor, RightPressSelectsNothing)
{
    Boiler& b = open_with_layout();
    key(panel(), Qt::Key_F9);
    QWidget* first = el("USR_Label_pompa1");
    mouse(first, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    mouse(first, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    QWidget* other = el("USR_STAT_coclea1");
    const QPoint at = other->pos();
    mouse(other, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    mouse(other, QEvent::MouseMove, {25, 25}, Qt::NoButton, Qt::RightButton);
    mouse(other, QEvent::MouseButtonRelease, {25, 25}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(b.elemento_sel(), first);
    EXPECT_EQ(other->pos(), at);
    EXPECT_EQ(field("PR_name"), "USR_Label_pompa1");
}

TEST_F(LayoutEditor, F10DropsAnUnappliedDragAndWritesHiddenAsHidden)
{
    Boiler& b = open_with_layout();
    key(panel(), Qt::Key_F9);
    drag(el("USR_Label_pompa1"), 10, 20);
    // "False" chosen and applied: shown until F10, then hidden and written so.
    mouse(el("USR_STAT_coclea1"), QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    mouse(el("USR_STAT_coclea1"), QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    list("PR_visible")->setCurrentIndex(0);
    apply();
    EXPECT_FALSE(el("USR_STAT_coclea1")->isHidden());
    key(panel(), Qt::Key_F10);
    EXPECT_FALSE(b.modo_edit());
    EXPECT_TRUE(el("frame_Property")->isHidden());
    EXPECT_TRUE(el("USR_STAT_coclea1")->isHidden());
    EXPECT_TRUE(el("USR_Label_pompa2")->isHidden());
    const QByteArray file = read_bytes(own_file());
    EXPECT_EQ(line_of(file, "Label_pompa1"), "Label_pompa1=300;600;900;240;&h0;&hFFFFFF;1;0;1");
    EXPECT_EQ(line_of(file, "Label_pompa2"), "Label_pompa2=300;900;900;240;&h0;&hFFFFFF;0;0;0");
    EXPECT_EQ(line_of(file, "STAT_coclea1"), "STAT_coclea1=1200;800;1100;285;&h0;&h8080FF;1;2;0");
    EXPECT_EQ(line_of(file, "TEXT_user2"), "TEXT_user2=1500;1500;1100;285;&h80000008;&h80000005;1;2;1");
}

TEST_F(LayoutEditor, ApplyReadsTheFieldsItsOwnWay)
{
    Boiler& b = open_with_layout();
    key(panel(), Qt::Key_F9);
    QWidget* label = el("USR_Label_pompa1");
    mouse(label, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    mouse(label, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(field("PR_forecolor"), "&H0");
    EXPECT_EQ(field("PR_backcolor"), "&HFFFFFF");
    EXPECT_EQ(list("PR_backstyle")->currentIndex(), 1);
    EXPECT_EQ(list("PR_apparence")->currentIndex(), -1);
    EXPECT_EQ(list("PR_visible")->currentIndex(), 1);
    struct Case {
        const char* top;
        const char* left;
        const char* width;
        const char* fore;
        const char* back;
        const char* expected;
    };
    const Case cases[] = {
        // A number with anything after it is no number: the element keeps its top.
        {"450abc", "75.4", "1000", "&HFF", "65280", "75;600;1000;240;&hFF;&hFF00;0;0;1"},
        // No number, or a width no one could press: the element keeps its place and width.
        {"letters", "", "-5", "red", "&H8000000F", "75;600;1000;240;&hFF;&h8000000F;0;0;1"},
    };
    list("PR_backstyle")->setCurrentIndex(0);
    for (const Case& c : cases) {
        set_field("PR_top", QLatin1String(c.top));
        set_field("PR_left", QLatin1String(c.left));
        set_field("PR_width", QLatin1String(c.width));
        set_field("PR_forecolor", QLatin1String(c.fore));
        set_field("PR_backcolor", QLatin1String(c.back));
        apply();
        EXPECT_EQ(label->property("Tag").toString(), QLatin1String(c.expected)) << c.top;
        EXPECT_EQ(b.get_export_prop(label, -1), QLatin1String(c.expected)) << c.top;
    }
    EXPECT_FALSE(label->autoFillBackground()); // transparent
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // A box takes its appearance from its own list.
    QWidget* box = el("TEXT_user", 2);
    mouse(box, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    mouse(box, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(list("PR_backstyle")->currentIndex(), -1);
    EXPECT_EQ(list("PR_apparence")->currentIndex(), 1);
    list("PR_apparence")->setCurrentIndex(0);
    apply();
    EXPECT_EQ(box->property("Tag").toString(), "1500;1500;1100;285;&h80000008;&h80000005;0;2;1");
    EXPECT_FALSE(qobject_cast<QLineEdit*>(box)->hasFrame());
}

// An element without an element string of its own (a new layout, or a key
// the file lacks) shows "True" in the Visible list, whatever element was
// selected before, and stays shown after its first Apply and F10.
TEST_F(LayoutEditor, FirstApplyOnAnElementWithoutAStringKeepsItShown)
{
    struct Case {
        const char* name;
        bool with_layout;
        const char* before; // the element selected first, or nullptr
    };
    const Case cases[] = {{"new layout", false, nullptr},
                          {"after an element stored hidden", true, "USR_Label_pompa2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.with_layout)
            open_with_layout();
        else
            open_linked();
        key(panel(), Qt::Key_F9);
        if (c.before)
            click_element(el(c.before));
        QWidget* fresh = el("USR_Temp_Fumi");
        ASSERT_TRUE(fresh->property("Tag").toString().isEmpty());
        click_element(fresh);
        EXPECT_EQ(list("PR_visible")->currentText(), "True");
        apply();
        key(panel(), Qt::Key_F10);
        EXPECT_FALSE(fresh->isHidden());
        EXPECT_TRUE(line_of(read_bytes(own_file()), "Temp_Fumi").endsWith(";1"));
        w.reset();
        QFile::remove(own_file());
    }
}

TEST_F(LayoutEditor, ApplyWithNothingSelectedDoesNothing)
{
    Boiler& b = open_with_layout();
    key(panel(), Qt::Key_F9);
    set_field("PR_top", "10");
    apply();
    for (QWidget* e : b.layout_elements())
        EXPECT_NE(b.get_export_prop(e, -1).section(';', 1, 1), "10") << e->objectName().toStdString();
}

TEST_F(LayoutEditor, DoubleClickChoosesThePicture)
{
    Boiler& b = open_with_layout();
    double_click(panel());
    EXPECT_EQ(notes.messages, QStringList({"press F9 for edit mode"}));
    EXPECT_TRUE(dialog.filters.isEmpty());
    key(panel(), Qt::Key_F9);
    // Cancelled: nothing changes.
    double_click(panel());
    EXPECT_EQ(dialog.folders, QStringList({schematic_path()}));
    EXPECT_EQ(dialog.filters, QStringList({"Immagini (*.bmp;*.ico;*.jpg)|*.bmp;*.ico;*.jpg"}));
    EXPECT_EQ(b.panel_picture(0), "a.bmp");
    EXPECT_EQ(panel()->size(), QSize(400, 300));
    // A picture of the folder, by its name.
    write_picture("new.ico", 64, 48);
    dialog.answer = schematic_path() + "new.ico";
    double_click(panel());
    EXPECT_EQ(b.panel_picture(0), "new.ico");
    EXPECT_EQ(panel()->size(), QSize(64, 48));
    // A picture chosen elsewhere is looked for in the folder and not found:
    // the previous picture and name stay and the user is told.
    notes.messages.clear();
    QDir().mkpath(dir.filePath("elsewhere"));
    QImage(30, 30, QImage::Format_RGB32).save(dir.filePath("elsewhere/other.jpg"));
    dialog.answer = dir.filePath("elsewhere/other.jpg");
    double_click(panel());
    EXPECT_EQ(b.panel_picture(0), "new.ico");
    EXPECT_EQ(panel()->size(), QSize(64, 48));
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].startsWith("Picture not loaded: 2 ")) << notes.messages[0].toStdString();
    // The name reaches the file with F10.
    key(panel(), Qt::Key_F10);
    EXPECT_TRUE(read_bytes(own_file()).contains("\r\npicture=new.ico\r\n"));
}

// The layout file is Windows-1252 text: a picture whose name it cannot hold
// (Cyrillic, Greek, CJK) is refused when chosen, with the reason, though the
// picture itself would load; a name it can hold is taken and written as is.
TEST_F(LayoutEditor, PictureNameTheFileCannotHoldIsRefused)
{
    Boiler& b = open_with_layout(); // a.bmp
    key(panel(), Qt::Key_F9);
    for (const QString& name : {QStringLiteral("Схема.jpg"), QStringLiteral("Σχήμα.bmp"), QStringLiteral("锅炉.bmp")}) {
        SCOPED_TRACE(name.toStdString());
        write_picture(name, 50, 40, "BMP");
        notes.messages.clear();
        dialog.answer = schematic_path() + name;
        double_click(panel());
        EXPECT_EQ(b.panel_picture(0), "a.bmp");
        EXPECT_EQ(panel()->size(), QSize(400, 300));
        ASSERT_EQ(notes.messages.size(), 1);
        EXPECT_TRUE(notes.messages[0].contains(name)) << notes.messages[0].toStdString();
        EXPECT_TRUE(notes.messages[0].contains("Windows-1252")) << notes.messages[0].toStdString();
    }
    write_picture("Caldaia_è_ß.bmp", 50, 40);
    notes.messages.clear();
    dialog.answer = schematic_path() + "Caldaia_è_ß.bmp";
    double_click(panel());
    // Taken: the only word is how many elements the smaller picture moved.
    EXPECT_TRUE(notes.messages.filter("Picture not loaded").isEmpty()) << notes.messages.join('\n').toStdString();
    EXPECT_EQ(b.panel_picture(0), "Caldaia_è_ß.bmp");
    key(panel(), Qt::Key_F10);
    EXPECT_TRUE(read_bytes(own_file()).contains("\r\npicture=Caldaia_\xE8_\xDF.bmp\r\n"));
}

// The "Edit mode" label stands in the corner of the picture on show, also
// after a smaller picture is chosen in the edit mode.
TEST_F(LayoutEditor, EditModeLabelStaysOnASmallerPicture)
{
    open_with_layout(); // a picture of 400 by 300
    key(panel(), Qt::Key_F9);
    write_picture("small.bmp", 200, 150);
    dialog.answer = schematic_path() + "small.bmp";
    double_click(panel());
    ASSERT_EQ(panel()->size(), QSize(200, 150));
    QWidget* label = el("Label_USER_editscreen");
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(panel()->rect().contains(label->geometry())) << label->x() << "," << label->y();
    // Its red text is on the picture.
    const QImage shot = panel()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_GT(red, 10);
}

// A dragged element stands above the labels and boxes it crosses, those
// built after it included.
TEST_F(LayoutEditor, DraggedElementStandsAboveWhatItCrosses)
{
    open_with_layout();
    key(panel(), Qt::Key_F9);
    QWidget* moved = el("USR_Temp_Fumi");
    for (const auto& [array, index] : {std::pair{"USR_Label_pompa1", 0}, std::pair{"USR_STAT_ceneri", 0},
                                       std::pair{"TEXT_user", 0}, std::pair{"Label_user", 0}}) {
        QWidget* under = el(array, index);
        const QPoint target = under->geometry().center();
        const QPoint by = target - moved->geometry().center();
        drag(moved, by.x(), by.y());
        QWidget* top = panel()->childAt(target);
        EXPECT_TRUE(top == moved || moved->isAncestorOf(top))
            << array << index << ": " << (top ? top->objectName().toStdString() : "nothing");
    }
}

TEST_F(LayoutEditor, TimedBoxIsRestoredFromItsElementStringAtF10)
{
    open_with_layout();
    QWidget* box = el("USR_STAT_coclea1");
    coils_status = 1 << 7;
    Mdata_realtime.Coclea1_TL = 20;
    for (int s = 1; s <= 2; ++s) {
        clock.set(QDateTime(QDate(2025, 3, 7), QTime(9, 5, s)));
        w->Timer_countdown_Timer();
    }
    EXPECT_NE(box->palette().color(QPalette::Base), QColor(0xFF, 0x80, 0x80));
    EXPECT_TRUE(w->get_export_prop(box, -1).contains(";&hFF00;")); // the on colour, as shown
    key(panel(), Qt::Key_F10);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0xFF, 0x80, 0x80));
    EXPECT_EQ(line_of(read_bytes(own_file()), "STAT_coclea1"), "STAT_coclea1=1200;800;1100;285;&h0;&h8080FF;1;2;1");
}

TEST_F(LayoutEditor, LinkDropInTheEditModeSavesTheElementStrings)
{
    Boiler& b = open_with_layout();
    key(panel(), Qt::Key_F9);
    drag(el("USR_Label_pompa1"), 10, 20);
    drop_link();
    EXPECT_FALSE(b.modo_edit());
    const QByteArray file = read_bytes(own_file());
    EXPECT_EQ(line_of(file, "Label_pompa1"), "Label_pompa1=300;600;900;240;&h0;&hFFFFFF;1;0;1");
    EXPECT_EQ(line_of(file, "Label_pompa2"), "Label_pompa2=300;900;900;240;&h0;&hFFFFFF;0;0;0");
}

// Closing the window takes the layout off screen as the link drop does: the
// edit mode ends, a drag never applied is dropped, and the layout (read from
// the generic file) becomes the controller's own file.
TEST_F(LayoutEditor, ClosingInTheEditModeSavesAsTheLinkDropDoes)
{
    open_with_layout();
    key(panel(), Qt::Key_F9);
    drag(el("USR_Label_pompa1"), 10, 20);
    w->close();
    EXPECT_FALSE(w->modo_edit());
    const QByteArray file = read_bytes(own_file());
    EXPECT_EQ(line_of(file, "Label_pompa1"), "Label_pompa1=300;600;900;240;&h0;&hFFFFFF;1;0;1");
    EXPECT_EQ(line_of(file, "Label_pompa2"), "Label_pompa2=300;900;900;240;&h0;&hFFFFFF;0;0;0");
}

// Pictures for the notes: set SYNOPTIC_SCREENSHOTS to a folder.
TEST_F(LayoutEditor, Screenshots)
{
    const QString folder = qEnvironmentVariable("SYNOPTIC_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "SYNOPTIC_SCREENSHOTS not set";
    Boiler& b = open_with_layout();
    b.resize(1100, 760);
    key(panel(), Qt::Key_F9);
    drag(el("USR_Label_pompa1"), 40, 25);
    drag(el("TEXT_user", 2), 30, -60);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.grab().save(QDir(folder).filePath("synoptic3-editmode.png")));
    // A width the picture cannot hold: refused, with the editor's word under Apply.
    set_field("PR_width", "99999999");
    apply();
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.grab().save(QDir(folder).filePath("synoptic7-refused.png")));
    key(panel(), Qt::Key_F10);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.grab().save(QDir(folder).filePath("synoptic3-after-f10.png")));
}

} // namespace
