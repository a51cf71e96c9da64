/*
 * Checks the e-mail window's rules on plain values, with no widget created. The option tests drive
 * an EmailOptions object through its setters and read back the ticks, enabled flags, opt_ values
 * and frame height that result. The layout tests pass Box rectangles, written as left, top, width,
 * height, to the alignment helpers, which change them in place, so later expectations depend on
 * earlier calls. The attachment tests cover the semicolon-joined text and the folder-plus-names
 * list that feeds it.
 */
#include "notices/attachments.h"
#include "notices/emaillayout.h"
#include "notices/emailoptions.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

TEST(EmailOptionsTest, UUEncodeClearsAndDisablesAndMimeOnlyEnables)
{
    EmailOptions o;
    o.html(true);
    o.receipt(true);
    o.login(true);
    // The three boxes are ticked beforehand, so the zeros below prove that choosing 1 clears them
    // and are not just the starting values.
    o.scegli_codifica(1);
    EXPECT_EQ(o.opt_encode, 1);
    EXPECT_FALSE(o.html_checked || o.receipt_checked || o.login_checked);
    EXPECT_EQ(o.opt_html, 0);
    EXPECT_EQ(o.opt_receipt, 0);
    EXPECT_EQ(o.opt_login, 0);
    EXPECT_FALSE(o.html_enabled || o.receipt_enabled || o.login_enabled || o.priority_enabled);
    // Login alone makes the frame tall, so the short height shows that it is worked out again
    // after login is cleared.
    EXPECT_EQ(o.frame_height, kOptionsFrameShort);
    o.scegli_codifica(0);
    EXPECT_EQ(o.opt_encode, 0);
    EXPECT_TRUE(o.html_enabled && o.receipt_enabled && o.login_enabled && o.priority_enabled);
    // Going back to 0 enables the controls but does not bring back the ticks that were lost.
    EXPECT_FALSE(o.html_checked || o.receipt_checked || o.login_checked);
}

TEST(EmailOptionsTest, UUEncodeKeepsTheTallFrameWhilePopLoginIsTicked)
{
    EmailOptions o;
    o.login(true);
    o.pop_login(true);
    o.scegli_codifica(1);
    // The change of encoding clears login but leaves pop login ticked, and that tick alone holds
    // the frame tall.
    EXPECT_EQ(o.frame_height, kOptionsFrameTall);
    EXPECT_TRUE(o.pop_server_visible);
}

struct FrameCase {
    const char* steps; // L/l login on/off, P/p pop login on/off
    int height;
    bool pop_visible;
};

TEST(EmailOptionsTest, FrameHeights)
{
    // The frame is tall while either login is ticked, and the POP server shows only for pop login.
    // In "LPl" the pop tick still holds 3555 after login goes; the final p of "LPlp" drops it to
    // 2475.
    const FrameCase cases[] = {
        {"", 2475, false},  {"L", 3555, false},  {"Ll", 2475, false}, {"P", 3555, true},
        {"Pp", 2475, false}, {"LPl", 3555, true}, {"LPp", 3555, false}, {"LPlp", 2475, false},
    };
    for (const FrameCase& c : cases) {
        EmailOptions o;
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'L' || *s == 'l')
                o.login(*s == 'L');
            else
                o.pop_login(*s == 'P');
        }
        EXPECT_EQ(o.frame_height, c.height) << c.steps;
        EXPECT_EQ(o.pop_server_visible, c.pop_visible) << c.steps;
    }
}

TEST(EmailOptionsTest, PriorityEntriesAndKeys)
{
    EmailOptions o;
    // The argument is the list index and not the priority: entries 0, 1 and 2 give 3, 1 and 5.
    o.scegli_priorita(0);
    EXPECT_EQ(o.opt_priority, 3);
    o.scegli_priorita(1);
    EXPECT_EQ(o.opt_priority, 1);
    o.scegli_priorita(2);
    EXPECT_EQ(o.opt_priority, 5);
    // An index of -1, no entry selected, leaves the last priority in place.
    o.scegli_priorita(-1);
    EXPECT_EQ(o.opt_priority, 5);
    EXPECT_FALSE(o.tasto_priorita(Qt::Key_N));
    EXPECT_FALSE(o.tasto_priorita(Qt::Key_Down)); // already the last
    // Up moves from entry 2 to entry 1, hence priority 1; the result is true only when the key
    // moved the selection.
    EXPECT_TRUE(o.tasto_priorita(Qt::Key_Up));
    EXPECT_EQ(o.opt_priority, 1);
}

TEST(EmailLayoutTest, Arithmetic)
{
    Box a{0, 0, 100, 30}, b{0, 0, 200, 40}, c{0, 0, 50, 20};
    // The heights 30 + 40 + 20 and two gaps of 10 make 110, so the first top is (200 - 110) / 2 =
    // 45, then 45 + 30 + 10 = 85 and 85 + 40 + 10 = 135.
    CenterControlsVertical(10, false, {&a, &b, &c}, 200); // total 90 + 20
    EXPECT_EQ(a.top, 45);
    EXPECT_EQ(b.top, 85);
    EXPECT_EQ(c.top, 135);

    Box d{7, 11, 100, 30}, e{0, 0, 60, 10}, f{0, 0, 40, 10};
    // The start is (400 - 240) / 2 = 80. The true flag also gives the boxes the first one's top,
    // 11.
    CenterControlsHorizontal(20, true, {&d, &e, &f}, 400); // total 240
    EXPECT_EQ(d.left, 80);
    EXPECT_EQ(e.left, 200);
    EXPECT_EQ(f.left, 280);
    EXPECT_EQ(f.top, 11);

    Box base{30, 70, 500, 60}, g{0, 0, 10, 10};
    // With true the width is taken from the base as well as the left edge; null entries are
    // skipped wherever they stand in the list.
    AlignControlsLeft(true, base, {&g, nullptr});
    EXPECT_EQ(g, (Box{30, 0, 500, 10}));
    AlignControlsTop(true, base, {nullptr, &g});
    EXPECT_EQ(g, (Box{30, 70, 500, 60}));

    Box h{0, 0, 100, 20};
    // Centred on the base's own position: 70 + (60 - 20) / 2 = 90.
    CenterControlRelativeVertical(&h, base);
    EXPECT_EQ(h.top, 90);
    CenterControlHorizontal(h, 300);
    EXPECT_EQ(h.left, 100);

    Box p{10, 5, 100, 20}, q{0, 0, 30, 20}, r{0, 0, 30, 20};
    // Each box starts 15 after the right edge of the one before: 10 + 100 + 15 = 125, then 125 +
    // 100 + 15 = 240. The second step uses the width already copied from p, not the old 30.
    SetHorizontalDistance(15, true, true, {&p, &q, &r});
    EXPECT_EQ(q, (Box{125, 5, 100, 20}));
    EXPECT_EQ(r, (Box{240, 5, 100, 20}));

    Box rel{100, 9, 300, 10}, s{0, 3, 50, 10}, t{0, 0, 70, 10};
    // Centred inside rel: 100 + (300 - 140) / 2 = 180, then 180 + 50 + 20 = 250. The shared top
    // comes from the first box, 3, and not from rel, 9.
    CenterControlsRelativeHorizontal(rel, 20, {&s, &t}); // total 140
    EXPECT_EQ(s.left, 180);
    EXPECT_EQ(t.left, 250);
    EXPECT_EQ(t.top, 3);
}

TEST(AttachmentsTest, Joining)
{
    EXPECT_EQ(aggiungi_allegati(QString(), {QStringLiteral("/d/a.txt")}), QStringLiteral("/d/a.txt"));
    // A file that is already in the text is added again; duplicates are kept.
    EXPECT_EQ(aggiungi_allegati(QStringLiteral("/d/a.txt"), {QStringLiteral("/d/a.txt")}),
              QStringLiteral("/d/a.txt;/d/a.txt"));
    // A list of one is a full path, but in a longer list the first entry is the folder and the
    // others are names inside it.
    const QStringList three{QStringLiteral("/d/x"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(aggiungi_allegati(QString(), three), QStringLiteral("/d/x/a;/d/x/b;/d/x/c"));
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(aggiungi_allegati(QString(), {QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("/a;/b"));
    EXPECT_EQ(aggiungi_allegati(QStringLiteral("k"), {QStringLiteral("/d/"), QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("k;/d/a;/d/b"));
    EXPECT_EQ(aggiungi_allegati(QStringLiteral("k"), {}), QStringLiteral("k"));
    // The reverse step: full paths from one folder become the folder followed by the bare names.
    EXPECT_EQ(parti_dialogo({QStringLiteral("/d/x/a"), QStringLiteral("/d/x/b")}),
              (QStringList{QStringLiteral("/d/x"), QStringLiteral("a"), QStringLiteral("b")}));
    // For files in the root the folder stays "/" and does not become empty.
    EXPECT_EQ(parti_dialogo({QStringLiteral("/a"), QStringLiteral("/b")}),
              (QStringList{QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
