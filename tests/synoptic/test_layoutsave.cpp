// What the layout file holds after the layout leaves the screen: its own
// encoding kept, a file that cannot be written back faithfully left alone
// (and the user told), only the position of an element the load did not
// reach, and positions kept inside the drawing area.

#include "layoutfixture.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kCyrillicPicture = QStringLiteral("Схема.bmp");

QByteArray utf16_bytes(const QStringList& lines)
{
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

QString utf16_text(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// A layout with a few elements at known places, as a user's file holds it.
QStringList layout_lines(const QString& picture)
{
    return {"[GLOBAL]", "", "[panel0]", "picture=" + picture, "",
            "Label_pompa1=300;600;900;240;&h0;&hFFFFFF;1;0;1",
            "Temp_Fumi=1590;2430;1100;285;&h80000008;&h80000005;1;2;1",
            "TIntern=1995;1200;1100;285;&h80000008;&h80000005;1;2;1", "", ""};
}

class LayoutSave : public LayoutWindow {
protected:
    void set_field(const char* name, const QString& text) { qobject_cast<QLineEdit*>(el(name))->setText(text); }
};

TEST_F(LayoutSave, Utf16FileKeepsItsEncodingAndItsPictureName)
{
    // As large as the window's drawing: the layout written whole holds every
    // element at its designed place, inside the picture.
    write_picture(kCyrillicPicture, 560, 400);
    struct Case {
        const char* name;
        bool generic; // the file is the generic one, not the controller's own
        bool edited;
    };
    const Case cases[] = {{"own file, nothing edited", false, false},
                          {"own file, an element moved", false, true},
                          {"generic file, first link", true, false},
                          {"generic file, an element moved", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(own_file());
        QFile::remove(generic_file());
        notes.messages.clear();
        const QByteArray original = utf16_bytes(layout_lines(kCyrillicPicture));
        write_file(c.generic ? generic_file() : own_file(), original);
        Boiler& b = open_linked();
        ASSERT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        ASSERT_EQ(b.panel_picture(0), kCyrillicPicture);
        QPoint placed;
        if (c.edited)
            placed = move_and_apply("USR_TIntern", 20, 30);
        drop_link();
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        const QByteArray own = read_bytes(own_file());
        if (!c.generic && !c.edited) {
            EXPECT_EQ(own, original);
        } else {
            ASSERT_TRUE(own.startsWith("\xFF\xFE")) << own.left(40).toHex().toStdString();
            const QString text = utf16_text(own);
            EXPECT_TRUE(text.contains("\r\npicture=" + kCyrillicPicture + "\r\n")) << text.toStdString();
            EXPECT_TRUE(text.contains("\r\nTemp_Fumi=1590;2430;")) << text.toStdString();
            if (c.edited) {
                EXPECT_TRUE(text.contains(QStringLiteral("\r\nTIntern=%1;%2;").arg(placed.x() * 15).arg(placed.y() * 15)))
                    << text.toStdString();
            }
        }
        if (c.generic) {
            EXPECT_EQ(read_bytes(generic_file()), original);
        }
        // The next link reads what was written and loads the picture again.
        connect_boiler();
        w->Timer_boiler_Timer();
        EXPECT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
        EXPECT_EQ(w->panel_picture(0), kCyrillicPicture);
        if (c.edited) {
            EXPECT_EQ(el("USR_TIntern")->pos(), placed);
        }
        w.reset();
    }
}

// A picture name with a byte that Windows-1252 leaves undefined reads back as
// a character that the code page cannot write again: the file is left as it
// is, and the user is told which file and why.
TEST_F(LayoutSave, FileThatCannotBeWrittenBackFaithfullyIsLeftAndTheUserIsTold)
{
    const QString picture = decode_ansi(QByteArray("ca\x81ldaia.bmp"));
    write_picture(picture, 400, 300);
    QStringList lines = layout_lines(QStringLiteral("@"));
    QByteArray original = encode_ansi(lines.join("\r\n") + "\r\n");
    original.replace("picture=@", QByteArray("picture=ca\x81ldaia.bmp"));
    write_file(own_file(), original);
    Boiler& b = open_linked();
    ASSERT_TRUE(notes.messages.isEmpty()) << notes.messages.join('\n').toStdString();
    ASSERT_EQ(b.panel_picture(0), picture);
    move_and_apply("USR_TIntern", 20, 30);
    const int log_before = static_cast<int>(log_texts().size());
    drop_link();
    EXPECT_EQ(read_bytes(own_file()), original);
    ASSERT_EQ(notes.messages.size(), 1);
    EXPECT_TRUE(notes.messages[0].contains(own_file())) << notes.messages[0].toStdString();
    const QStringList log = log_texts().mid(log_before).filter(own_file());
    EXPECT_EQ(log.size(), 1) << log_texts().mid(log_before).join('\n').toStdString();
}

// A load that stopped at a faulty line did not apply the lines after it: an
// element of those moved by the user gets its new place in the file, and
// keeps the file's size, colours and the rest of its line.
TEST_F(LayoutSave, MovedElementTheLoadDidNotReachKeepsTheRestOfItsLine)
{
    write_picture("a.bmp", 400, 300);
    const QStringList lines{"[GLOBAL]", "", "[panel0]", "picture=a.bmp", "",
                            "Label_pompa1=300;600;9x0;240;&h0;&hFFFFFF;1;0;1",
                            "tmp_fiamma=3090;4410;1100;300;&hFF;&hFFFF;1;2;1", "", ""};
    const QByteArray original = encode_ansi(lines.join("\r\n") + "\r\n");
    write_file(own_file(), original);
    open_linked();
    ASSERT_EQ(notes.messages.size(), 1); // the load stopped at Label_pompa1
    QWidget* fiamma = el("USR_tmp_fiamma");
    const QPoint before = fiamma->pos();
    const QPoint placed = move_and_apply("USR_tmp_fiamma", 20, 30);
    ASSERT_NE(placed, before);
    drop_link();
    QStringList expected = lines;
    expected[6] = QStringLiteral("tmp_fiamma=%1;%2;1100;300;&hFF;&hFFFF;1;2;1").arg(placed.x() * 15).arg(placed.y() * 15);
    EXPECT_EQ(QString::fromLatin1(read_bytes(own_file())), expected.join("\r\n") + "\r\n");
}

// Dragged past the picture's edge, or typed far outside it: the element
// stays inside the drawing area, where it can be selected again.
TEST_F(LayoutSave, PositionsStayInsideTheDrawingArea)
{
    write_picture("a.bmp", 400, 300);
    struct Case {
        const char* name;
        int dx, dy;          // the drag, pixels
        const char* left;    // typed, or nullptr
        const char* top;
    };
    const Case cases[] = {{"dragged up and left", -5000, -5000, nullptr, nullptr},
                          {"dragged down and right", 5000, 5000, nullptr, nullptr},
                          {"typed far left and up", 0, 0, "-99999999", "-99999999"},
                          {"typed far right and down", 0, 0, "99999999", "99999999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_lines(own_file(), layout_lines("a.bmp"));
        open_linked();
        ::key(panel(), Qt::Key_F9);
        QWidget* e = el("USR_TIntern");
        drag(e, c.dx, c.dy);
        if (c.left) {
            set_field("PR_left", QLatin1String(c.left));
            set_field("PR_top", QLatin1String(c.top));
        }
        apply();
        const QRect area = panel()->rect();
        EXPECT_TRUE(area.contains(e->geometry())) << e->x() << "," << e->y() << " in " << area.width() << "x"
                                                  << area.height();
        ::key(panel(), Qt::Key_F10);
        const QStringList fields = line_of(read_bytes(own_file()), "TIntern").mid(8).split(';');
        ASSERT_GE(fields.size(), 4);
        const QRect stored(fields[0].toInt() / 15, fields[1].toInt() / 15, fields[2].toInt() / 15, fields[3].toInt() / 15);
        EXPECT_TRUE(area.contains(stored)) << line_of(read_bytes(own_file()), "TIntern").toStdString();
        w.reset();
    }
}

} // namespace

namespace {

// The strokes and rounds of the layout picture's ground, in pixels, as the
// picture paints them: a caption's text must not run across any of them.
std::vector<std::pair<QString, QPainterPath>> ground_strokes()
{
    std::vector<std::pair<QString, QPainterPath>> out;
    const auto px = [](int twips) { return twips / 15.0; };
    for (const Shape& s : layout_drawing().shapes) {
        QPainterPath path;
        const QRectF r(px(s.x), px(s.y), px(s.w), px(s.h));
        if (s.kind == ShapeKind::Round) {
            path.addEllipse(r);
            out.emplace_back(QStringLiteral("round at %1,%2").arg(s.x).arg(s.y), path);
        } else if (s.kind == ShapeKind::Pipe || s.kind == ShapeKind::Line) {
            QPainterPath line;
            line.moveTo(r.topLeft());
            line.lineTo(r.left() + r.width(), r.top() + r.height());
            QPainterPathStroker stroker;
            stroker.setWidth(s.kind == ShapeKind::Pipe ? 5 : 2);
            stroker.setCapStyle(Qt::FlatCap);
            out.emplace_back(QStringLiteral("%1 at %2,%3").arg(s.kind == ShapeKind::Pipe ? "pipe" : "line").arg(s.x).arg(s.y),
                             stroker.createStroke(line));
        }
    }
    return out;
}

TEST_F(LayoutSave, EveryBoxOfTheLayoutHasACaptionClearOfTheDrawnParts)
{
    open_linked(); // no layout file: the designed layout
    std::vector<QWidget*> boxes;
    for (const LayoutKey& k : layout_box_keys())
        boxes.push_back(el(k.element));
    for (QWidget* user : w->controls(QStringLiteral("TEXT_user")))
        boxes.push_back(user);
    const auto strokes = ground_strokes();
    const QList<QLabel*> labels = panel()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QWidget* box : boxes) {
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(box->objectName().toStdString());
        const QRect b = box->geometry();
        const QLabel* caption = nullptr;
        for (const QLabel* l : labels) {
            const QRect g = l->geometry();
            if (!l->isHidden() && !l->text().isEmpty() && std::abs(g.bottom() + 1 - b.top()) <= 1 &&
                std::abs(g.left() - b.left()) <= 1)
                caption = l;
        }
        EXPECT_NE(caption, nullptr) << "no caption above the box";
        if (!caption)
            continue;
        const QFontMetrics fm(caption->font());
        const QRect text = fm.boundingRect(caption->contentsRect(), static_cast<int>(caption->alignment()), caption->text())
                               .translated(caption->geometry().topLeft())
                               .intersected(caption->geometry());
        for (const auto& [what, path] : strokes)
            EXPECT_FALSE(path.intersects(QRectF(text))) << caption->text().toStdString() << " at " << text.x() << ","
                                                         << text.y() << " " << text.width() << "x" << text.height()
                                                         << " runs across the " << what.toStdString();
    }
}

} // namespace
