/*
 * Checks how a command line becomes program settings. The fixture's parse clears the settings,
 * runs leggi_argomenti on one line and gathers the resulting globals in a Parsed, which a table of
 * cases compares as a whole. Further tests cover the limits of the reply time-out and the helpers
 * that find an option, cut out its value and join the arguments into one line.
 */
#include "mainwin/commandline.h"

#include "tests/mainwin/mainwinfixture.h"

#include <ostream>

namespace {

// What an option line sets.
struct Parsed {
    QString P{}, N{}, W{}, C{}, L{}, Q{};
    bool E = false;
    bool R = false;
    int S = 0;
    bool sms = false;
    int T = 0;
    bool recorder = false;
    int U = 0;
    // Compares all the members, so an option that a case doesn't name must have kept its default.
    bool operator==(const Parsed&) const = default;
};

// GoogleTest calls this to print a Parsed when a comparison fails.
void PrintTo(const Parsed& p, std::ostream* os)
{
    *os << "{P=" << p.P.toStdString() << " N=" << p.N.toStdString() << " W=" << p.W.toStdString()
        << " C=" << p.C.toStdString() << " L=" << p.L.toStdString() << " Q=" << p.Q.toStdString()
        << " E=" << p.E << " R=" << p.R << " S=" << p.S << "/" << p.sms << " T=" << p.T << "/" << p.recorder
        << " U=" << p.U << "}";
}

class CommandLine : public MainwinFixture {
protected:
    Parsed parse(const QString& line)
    {
        // The cases of a table share one fixture, so values left by the line before must be
        // cleared here.
        program_settings.app_path.clear();
        program_settings.language_path.clear();
        program_settings.modo_E = false;
        language_state.language_code.clear();
        reset_main_state();
        leggi_argomenti(line);
        const DatiProgramma& d = dati_programma;
        // The values go in by position and must follow the order of the members in Parsed.
        return Parsed{program_settings.app_path,  program_settings.language_path, program_state.URL_web,
                      d.AUTO_CONNECT_clienti,     language_state.language_code,   program_state.argomento_Q,
                      program_settings.modo_E,    program_state.modo_R,           d.SMS_SERVER_COM,
                      d.SMS_SERVER_ACTIVE,        d.sondalog_interval,            d.Enable_sondalog,
                      program_state.TCP_timeout};
    }
};

TEST_F(CommandLine, Options)
{
    // The scan goes on inside a value: "-P -N x" gives P the text "-N x" and also sets N to "x". A
    // repeated option overwrites the earlier one, but "-S 0" doesn't clear the flag that "-S3"
    // set. Halves round to the even number, 2.5 to 2 and 3.5 to 4. A COM name works for S but not
    // for T, and 99999 for U is held at 32767.
    const struct {
        const char* line;
        Parsed expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"no options at all", {}},
        {R"(-P C:\Program Files\dati -C 12)", {.P = R"(C:\Program Files\dati)", .C = "12"}},
        {R"(-p D:\work -e)", {.P = R"(D:\work)", .E = true}},
        {R"(-PD:\work)", {.P = R"(D:\work)"}},
        // A "-" inside a value starts no option, whatever letter follows it.
        {R"(-P C:\my-data)", {.P = R"(C:\my-data)"}},
        {"-P /home/me/my-Programs/x-Clienti", {.P = "/home/me/my-Programs/x-Clienti"}},
        {"-P -N x", {.P = "-N x", .N = "x"}},
        {"-N /opt/lingue -W http://srv.example:8080 -L eng",
         {.N = "/opt/lingue", .W = "http://srv.example:8080", .L = "eng"}},
        {"-Q FHD_kjknhsia_iqykwbiz -R -E", {.Q = "FHD_kjknhsia_iqykwbiz", .E = true, .R = true}},
        {R"(-C "12 34")", {.C = R"("12 34")"}},
        {"-C 1 -C 2", {.C = "2"}},
        {"stray -X foo -c 5", {.C = "5"}},
        {"-C", {.C = ""}},
        {"-C -E", {.C = "-E", .E = true}},
        {"-P x -", {.P = "x"}},
        {"-S 3", {.S = 3, .sms = true}},
        {"-S 0", {}},
        {"-S -2", {.S = -2}},
        {"-S3 -S 0", {.S = 0, .sms = true}},
        {"-T 60", {.T = 60, .recorder = true}},
        {"-t 0", {}},
        {"-S abc -T 70000", {}},
        {"-S 2.5", {.S = 2, .sms = true}},
        {"-S COM3", {.S = 3, .sms = true}},
        {"-s com0", {}},
        {"-T COM3", {}},
        {"-U 25", {.U = 25}},
        {"-U abc", {.U = 0}},
        {"-U -4", {.U = -4}},
        {"-U 3.5xyz", {.U = 4}},
        {"-U 99999", {.U = 32767}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(QString::fromUtf8(c.line)), c.expected) << c.line;
}

TEST_F(CommandLine, ReplyTimeOutBounds)
{
    // A time-out of 0 means the default of 3 ticks, others are held between 1 and 10: 25 gives 10
    // and -4 gives 1. "0.4" is rounded to 0 first, so it gives 3 too.
    const struct {
        const char* line;
        int ticks;
    } cases[] = {{"", 3}, {"-U 0", 3}, {"-U abc", 3}, {"-U 25", 10}, {"-U -4", 1},
                 {"-U 1", 1}, {"-U 10", 10}, {"-U 7", 7}, {"-U 0.4", 3}, {"-U -99999", 1}};
    for (const auto& c : cases) {
        parse(QString::fromLatin1(c.line));
        EXPECT_EQ(limita_TCP_timeout(program_state.TCP_timeout), c.ticks) << c.line;
    }
}

TEST(CommandLineParts, FindOptionAndValue)
{
    // The position counts from 1, and 0 means no option: in "ab -c" the dash is the fourth
    // character.
    EXPECT_EQ(trova_opzione("abc"), 0);
    EXPECT_EQ(trova_opzione("-P x"), 1);
    EXPECT_EQ(trova_opzione("ab -c"), 4);
    EXPECT_EQ(trova_opzione("my-data"), 0) << "a dash inside a word starts no option";
    EXPECT_EQ(trova_opzione("x-P y -C 1"), 7);
    EXPECT_EQ(valore_argomento("C:\\a b -C 1"), "C:\\a b");
    EXPECT_EQ(valore_argomento("C:\\my-data"), "C:\\my-data");
    // Only the one blank that belongs to the next dash is cut; the other stays in the value.
    EXPECT_EQ(valore_argomento("x  -"), "x ");
    EXPECT_EQ(valore_argomento(""), "");
}

TEST(CommandLineParts, ArgumentsJoinIntoOneLine)
{
    EXPECT_EQ(command_line_text({"quarvel"}), "");
    // The program name is dropped and no quotes are added; a path with a blank survives because a
    // value ends only at a blank followed by a dash.
    EXPECT_EQ(command_line_text({"quarvel", "-P", "/srv/dati vari", "-E"}), "-P /srv/dati vari -E");
}

} // namespace
